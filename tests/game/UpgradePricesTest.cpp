/*
 * Checks that UpgradePrices::Of reads an island's upgrade costs, in order, straight from the scene
 * text held by the AssetIndex. The first test feeds it small scenes, broken ones included; the
 * second compares the real asset scenes with the balance table. Both go through the one shared
 * index, which is why the fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/AssetIndex.h"
#include "game/island/UpgradePrices.h"

using engine::AssetIndex;
using engine::AssetKind;
using game::UpgradePrices;

namespace {

// The index is shared by the whole process: cleared before, so that leftovers of other tests are
// not found, and after, so that these scenes do not leak into them.
class UpgradePricesTest : public ::testing::Test {
protected:
    UpgradePricesTest() { AssetIndex::Current().Clear(); }
    ~UpgradePricesTest() override { AssetIndex::Current().Clear(); }
};

}  // namespace

// Unusable input gives an empty list and no exception, while an upgrade with a missing or
// non-numeric cost keeps its place as 0, so that indexes still match the upgrades.
TEST_F(UpgradePricesTest, AnIslandsPricesAreReadFromItsControllerWithoutLoadingIt) {
    struct Case {
        const char* name;
        const char* scene;
        std::vector<int> prices;
    } cases[] = {
        {"two upgrades", R"({"objects": [{"name": "C", "components": [{"type": "IslandController",
            "islandUpgrades": [{"cost": 900, "rating": 8}, {"cost": 1500}]}]}]})", {900, 1500}},
        {"the controller deep in the tree", R"({"objects": [{"name": "Sea"}, {"name": "Root", "children": [
            {"name": "C", "components": [{"type": "Transform"}, {"type": "IslandController",
             "islandUpgrades": [{"cost": 70}]}]}]}]})", {70}},
        {"an upgrade without a cost costs nothing", R"({"objects": [{"name": "C", "components": [
            {"type": "IslandController", "islandUpgrades": [{"rating": 3}, {"cost": "lots"}]}]}]})", {0, 0}},
        {"no upgrades", R"({"objects": [{"name": "C", "components": [{"type": "IslandController"}]}]})", {}},
        {"no controller", R"({"objects": [{"name": "C", "components": [{"type": "Label"}]}]})", {}},
        {"objects not a list", R"({"objects": 3})", {}},
        {"not JSON", "{\"objects\": [", {}},
    };
    for (const Case& c : cases) {
        // Each case registers its text under the same name, so an answer remembered from the case
        // before would fail here.
        AssetIndex::Current().AddInMemory(AssetKind::Scene, "Isle", c.scene);
        EXPECT_EQ(UpgradePrices::Of("Isle"), c.prices) << c.name;
    }
    EXPECT_TRUE(UpgradePrices::Of("Atlantis").empty()) << "an island with no scene";
}

TEST_F(UpgradePricesTest, TheShippedScenesCarryTheBalanceTablesPrices) {
    ASSERT_TRUE(AssetIndex::Current().Open(TEST_ASSETS_DIR));
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/assets/data/balance/upgrades.json");
    std::stringstream text;
    text << in.rdbuf();
    engine::Json table = engine::Json::parse(text.str());
    // An empty table would skip the loop below and pass without comparing anything.
    ASSERT_FALSE(table["upgrades"].empty());
    for (const auto& [island, upgrades] : table["upgrades"].items()) {
        std::vector<int> expected;
        for (const engine::Json& u : upgrades) expected.push_back(u["cost"].get<int>());
        // Vector equality covers count and order too, so a swapped pair of prices fails. An island
        // in the table that has no scene gives an empty list and fails as well.
        EXPECT_EQ(UpgradePrices::Of(island), expected) << island;
    }
}
