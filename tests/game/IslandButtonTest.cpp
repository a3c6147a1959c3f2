/*
 * Drives the map's island buttons end to end: when a button appears, how its price tag and pop-up
 * take turns, and how buying leads to payment, a save and travel between island scenes. The
 * fixture registers three small scenes, and Start writes a save string, loads the main scene and
 * opens the map, so a test begins with the button in hand. Tests then call the button, run frames
 * so that scene loading can finish, and read the results from the shared SaveManager::data, the
 * store and the list of loaded scenes. A test that starts the game twice drops the scenes and the
 * record in between.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"

#include <string>

#include "engine/runtime/Clock.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/island/IslandButton.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::GameManager;
using game::IslandButton;
using game::SaveManager;

namespace {

// The map with two island buttons (Pirate Isle from level 3, for 1000), the cash shop and
// the clouds travel goes behind, and two islands.
const char* kMain = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "islandScenes": ["Greenland", "PirateIsle"],
     "islandButtons": [{"ref": 21}, {"ref": 22}],
     "ui": {"Map": {"ref": 2}, "CashShop": {"ref": 3}, "fadeObject": {"ref": 4}, "clouds": {"ref": 5}, "happinessTMP": {"ref": 6},
            "fireWorks": {"ref": 7}}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Happiness", "components": [{"type": "Label", "id": 6}]},
    {"id": 2, "name": "Map", "active": false, "children": [
      {"name": "Greenland", "components": [{"type": "IslandButton", "id": 21, "islandName": "Greenland",
          "priceTag": {"ref": 25}}],
       "children": [{"id": 25, "name": "Tag"}]},
      {"name": "PirateIsle", "components": [{"type": "IslandButton", "id": 22, "islandName": "PirateIsle",
          "ratingRequirement": 3, "priceTMP": {"ref": 23}, "priceTag": {"ref": 24}}],
       "children": [{"name": "Price", "components": [{"type": "Label", "id": 23, "text": "1000"}]},
                    {"id": 24, "name": "Tag", "active": false}]},
      {"name": "RockIsle", "components": [{"type": "IslandButton", "islandName": "RockIsle"}]}]},
    {"id": 3, "name": "CashShop", "active": false},
    {"id": 5, "name": "Clouds", "active": false},
    {"id": 7, "name": "FireWorks", "active": false},
    {"name": "Fade", "active": false, "components": [{"type": "Image", "id": 4}]}]}]})";

// The constructor registers the scenes but loads nothing, because the save string has to be in the
// store before the main scene reads it.
class IslandButtonTest : public test::GameTest {
protected:
    IslandButtonTest() {
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", kMain);
        AddScene("Greenland", R"({"objects": [{"name": "Isle", "components": [{"type": "IslandController"}]}]})");
        AddScene("PirateIsle",
                 R"({"objects": [{"name": "Isle", "components": [{"type": "IslandController", "islandSlots": [{}, {}, {}]}]}]})");
    }
    // Greenland is in the save and so counts as owned; PirateIsle is not, so it is for sale. The
    // map is opened last, since the buttons sit under the Map object, which the scene holds
    // inactive.
    void Start(int level, int happiness) {
        store.SetString("save", R"({"islandSaves": [{"islandName": "Greenland"}], "islandLevel": )" + std::to_string(level) +
                                    R"(, "happiness": )" + std::to_string(happiness) + R"(, "mapTutorial": true})");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        GameManager::instance->ActiveMap();
        pirate = Get<IslandButton>("Canvas/Map/PirateIsle");
    }
    // Belongs to the loaded main scene, not to the fixture, so it dangles after UnloadAll until
    // the next Start finds it again.
    IslandButton* pirate = nullptr;
};

}  // namespace

TEST_F(IslandButtonTest, AnIslandShowsFromItsLevelOnAndKnowsWhetherItIsOwned) {
    // PirateIsle asks for level 3, so the cases are one below, exactly at and one above: 2 hides
    // it, 3 and 4 show it. Being shown does not make it owned: Bought stays false at level 4 too.
    for (auto [level, shown] : {std::pair{2, false}, {3, true}, {4, true}}) {
        Start(level, 0);
        EXPECT_EQ(Shown("Canvas/Map/PirateIsle"), shown) << level;
        EXPECT_FALSE(pirate->Bought);
        EXPECT_TRUE(Get<IslandButton>("Canvas/Map/Greenland")->Bought);
        // The record is static and outlives the scenes, so it is dropped as well; otherwise the
        // last round's level could stand in for the new save string.
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
    }
}

// In the scene PirateIsle's tag starts inactive and Greenland's active, the opposite of what is
// expected here, so the checks pass only if the tags are set by code.
TEST_F(IslandButtonTest, AnIslandNotOwnedShowsItsPriceBeforeAnyTapAndTheOpenPopUpTakesItsPlace) {
    Start(3, 0);
    EXPECT_TRUE(Shown("Canvas/Map/PirateIsle/Tag"));
    EXPECT_FALSE(Shown("Canvas/Map/Greenland/Tag")) << "an owned island asks no price";
    pirate->Clicked();
    EXPECT_FALSE(Shown("Canvas/Map/PirateIsle/Tag")) << "the open pop-up says the price";
    app->GetInput().PointerDown({10, 10});
    Frames(1);
    EXPECT_FALSE(pirate->expanded);
    EXPECT_TRUE(Shown("Canvas/Map/PirateIsle/Tag"));
}

TEST_F(IslandButtonTest, ANotOwnedIslandOpensItsPriceAndAnyNextTapClosesIt) {
    Start(3, 0);
    pirate->Clicked();
    EXPECT_TRUE(pirate->expanded);
    GameObject* map = Find("Canvas/Map");
    // Later children are drawn over earlier ones. The scene lists RockIsle last, so PirateIsle
    // must have been moved to the end of the map's children.
    EXPECT_EQ(map->Child(map->ChildCount() - 1), pirate->gameObject()) << "its price is drawn above every other island";
    EXPECT_EQ(app->Scenes().GetScene("PirateIsle"), nullptr) << "no travel without paying";
    Frames(3);
    EXPECT_TRUE(pirate->expanded) << "until a tap begins";
    app->GetInput().PointerDown({10, 10});
    Frames(1);
    EXPECT_FALSE(pirate->expanded);
}

TEST_F(IslandButtonTest, BuyingTakesThePriceExactlyAndTravelsOrOpensTheCashShopWhenShort) {
    // 999 is one short of the price of 1000. The 70 frames that follow give a wrongly started trip
    // time to show itself before the checks.
    Start(3, 999);
    pirate->BuyIsland();
    Frames(70);
    EXPECT_EQ(SaveManager::data->happiness, 999);
    EXPECT_TRUE(Shown("Canvas/CashShop"));
    EXPECT_EQ(app->Scenes().GetScene("PirateIsle"), nullptr);
    app->Scenes().UnloadAll();
    SaveManager::data.reset();

    Start(3, 1000);
    pirate->BuyIsland();
    // Read before a frame has run: 1000 - 1000 = 0 is taken inside the call itself, while the trip
    // needs the frames below.
    EXPECT_EQ(SaveManager::data->happiness, 0);
    Frames(90);
    EXPECT_NE(app->Scenes().GetScene("PirateIsle"), nullptr);
    EXPECT_EQ(app->Scenes().GetScene("Greenland"), nullptr) << "the island left behind is unloaded";
    ASSERT_NE(SaveManager::GetIsland(*SaveManager::data, "PirateIsle"), nullptr) << "its record is made on arrival";
    GameManager::instance->ActiveMap();
    EXPECT_TRUE(pirate->Bought);
    // Owned now: a tap travels at once.
    Get<IslandButton>("Canvas/Map/Greenland")->Clicked();
    Frames(90);
    EXPECT_NE(app->Scenes().GetScene("Greenland"), nullptr);
}

// Paid for, the island is owned in the same save: a game ended before it first loads keeps
// it, and that first load is still the first visit, with the fireworks and the island's slots.
TEST_F(IslandButtonTest, ABoughtIslandIsOwnedInThePricesOwnSave) {
    Start(3, 1000);
    pirate->BuyIsland();
    // One frame is enough for the record to reach the store, so the price and the island it paid
    // for are written together.
    Frames(1);
    std::string saved = store.GetString("save");
    EXPECT_NE(saved.find(R"("happiness":0)"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("islandName":"PirateIsle")"), std::string::npos) << "before it loads: " << saved;
    // Ended here; the next start opens the newest island, the one just bought, on its first visit.
    app->Scenes().UnloadAll();
    // Only the record in memory is dropped. Start is not called again, because it would overwrite
    // the string the game itself has just stored.
    SaveManager::data.reset();
    app->Scenes().LoadNow("GameManager", false);
    Frames(90);
    EXPECT_EQ(SaveManager::data->happiness, 0);
    ASSERT_NE(app->Scenes().GetScene("PirateIsle"), nullptr);
    EXPECT_TRUE(Shown("Canvas/FireWorks")) << "the first visit";
    GameManager::instance->ActiveMap();
    EXPECT_TRUE(Get<IslandButton>("Canvas/Map/PirateIsle")->Bought);
    // The PirateIsle scene lists three slots, so its first load fills the bought record with three
    // times -1, an empty slot each.
    EXPECT_EQ(SaveManager::GetIsland(*SaveManager::data, "PirateIsle")->islandSlotStructure, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(SaveManager::data->islandSaves.size(), 2u);
}

TEST_F(IslandButtonTest, BuyTappedTwiceOnTheWayPaysAndTravelsOnce) {
    // 2500 could pay twice, so a second payment would show: one leaves 1500, two would leave 500.
    Start(3, 2500);
    pirate->BuyIsland();
    Frames(1);
    pirate->BuyIsland();
    pirate->Clicked();
    EXPECT_EQ(SaveManager::data->happiness, 1500);
    Frames(90);
    int pirates = 0;
    // GetScene gives a single scene and would hide a duplicate, so the loaded scenes are counted
    // by name.
    for (const auto& scene : app->Scenes().Scenes()) pirates += scene->Name() == "PirateIsle";
    EXPECT_EQ(pirates, 1);
    EXPECT_EQ(SaveManager::data->islandSaves.size(), 2u);
    // Home again with two quick taps: one trip, one island beside the main scene.
    GameManager::instance->ActiveMap();
    Get<IslandButton>("Canvas/Map/Greenland")->Clicked();
    Get<IslandButton>("Canvas/Map/Greenland")->Clicked();
    Frames(90);
    // The two are the main scene and Greenland; PirateIsle has been unloaded.
    EXPECT_EQ(app->Scenes().Scenes().size(), 2u);
    EXPECT_NE(app->Scenes().GetScene("Greenland"), nullptr);
}

// "0" is a real price, distinct from having none. A space, a sign or a letter spoils the whole
// text instead of giving the digits before it, and 99999999999 is past the largest 32-bit int,
// 2147483647, so it yields no price rather than a wrapped one. A null label is accepted too.
TEST(IslandPriceTest, APriceLabelHoldsPlainDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<int> price;
    } cases[] = {{"1000", 1000}, {"0", 0}, {"", std::nullopt}, {"1 000", std::nullopt}, {"-5", std::nullopt},
                 {"12k", std::nullopt}, {"99999999999", std::nullopt}};
    for (const Case& c : cases) {
        Label label;
        label.text = c.text;
        EXPECT_EQ(game::PriceOf(&label), c.price) << c.text;
    }
    EXPECT_EQ(game::PriceOf(nullptr), std::nullopt);
}
