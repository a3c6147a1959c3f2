/*
 * Checks the structure catalogue from its JSON text to its use: reading members, reporting bad
 * ones by path, sorting entries into tiers with Balance and finding one by icon with FindObject.
 * Loading goes through the asset index and a cache that outlive a single test, so the catalogue
 * fixture clears both around each one. Balance and FindObject mostly run on catalogues built in
 * memory, without any loading. The closing tests read the catalogue in the assets folder and the
 * activity spots of a Structure placed in a scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Codecs.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetIndex.h"
#include "game/structures/Structure.h"
#include "game/structures/StructureData.h"
#include "support/EngineFixture.h"

using engine::AssetIndex;
using engine::AssetKind;
using engine::LogCapture;
using game::StructureData;
using BuildingType = StructureData::Data::BuildingType;
using EventType = StructureData::Data::EventType;
using Tiers = std::vector<std::vector<int>>;

namespace {

class StructureDataTest : public ::testing::Test {
protected:
    // Clearing on both sides means a test neither inherits a catalogue nor leaves one behind for
    // other tests in the same process.
    StructureDataTest() { Reset(); }
    ~StructureDataTest() override { Reset(); }
    // The two belong together: with only the index cleared, the cache could still hand out an
    // earlier catalogue under the same name.
    static void Reset() {
        AssetIndex::Current().Clear();
        StructureData::ClearCache();
    }
    // Registers a picture under a name so that an icon can refer to it. An icon name the index
    // does not know is logged, which would upset a test that expects an empty log.
    static void AddSprite(const std::string& name) {
        AssetIndex::Current().AddInMemory(AssetKind::Sprite, name, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    }
    // The name is the same on each call, so a test that loads a second text has to clear the cache
    // in between.
    static std::shared_ptr<StructureData> LoadText(const std::string& text) {
        AssetIndex::Current().AddInMemory(AssetKind::Data, "t", text);
        return StructureData::Load("t");
    }
};

// One catalogue entry for Balance and FindObject, given only what those read.
StructureData::Data Entry(int requirement, bool eventItem = false, const std::string& icon = "") {
    StructureData::Data d;
    // The name follows the level and not the position, so two entries of level 0 are both
    // "Structure 0".
    d._name.EN = "Structure " + std::to_string(requirement);
    d.ratingRequirement = requirement;
    d.eventItem = eventItem;
    d._icon = engine::SpriteRef(icon);
    return d;
}

// Keeps only the entry numbers, so that a whole result can be compared with a nested list such as
// {{0, 3}, {2}}. The order of the tiers is kept, because a tier's position is the level it stands
// for.
Tiers TierLists(const StructureData& data) {
    Tiers out;
    for (const StructureData::Tier& t : data.tiers) out.push_back(t.structures);
    return out;
}

// The first entry gives its enumerations by name and the second by number, so both spellings are
// covered. The second entry also leaves out members such as food and _icon, and the second tier is
// empty but must still be there after loading.
const char* kTwoEntries = R"({
  "structureData": [
    {"_name": {"EN": "Fountain", "JPN": "噴水"}, "_icon": "structures/fountain", "price": 600, "food": 2,
     "structurePrefab": null, "buildingType": "Entertainment", "structureRating": 3, "ratingRequirement": 1,
     "eventItem": false, "eventType": "CNY"},
    {"_name": {"EN": "Snowman"}, "price": 50, "buildingType": 2, "eventItem": true, "eventType": 1}
  ],
  "objectToBeFound": "structures/fountain",
  "structureNum": 4,
  "tiers": [{"structures": [0]}, {"structures": []}]
})";

}  // namespace

TEST_F(StructureDataTest, LoadsEveryFieldAndCachesTheCatalogue) {
    AddSprite("structures/fountain");
    LogCapture log;
    auto data = LoadText(kTwoEntries);
    ASSERT_TRUE(data);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    // ASSERT ends the test here on a wrong size, since the lines below index both entries.
    ASSERT_EQ(data->structureData.size(), 2u);
    const StructureData::Data& a = data->structureData[0];
    EXPECT_EQ(a._name.EN, "Fountain");
    EXPECT_EQ(a._name.JPN, "噴水");
    EXPECT_EQ(a._icon.Name(), "structures/fountain");
    EXPECT_EQ(a.price, 600);
    EXPECT_EQ(a.food, 2);
    EXPECT_FALSE(a.structurePrefab.IsSet());
    EXPECT_EQ(a.buildingType, BuildingType::Entertainment);
    EXPECT_EQ(a.structureRating, 3);
    EXPECT_EQ(a.ratingRequirement, 1);
    EXPECT_FALSE(a.eventItem);
    EXPECT_EQ(a.eventType, EventType::CNY);
    // Enumerations by number, and members left out keep their defaults.
    const StructureData::Data& b = data->structureData[1];
    EXPECT_EQ(b.buildingType, BuildingType::Relaxation);
    EXPECT_EQ(b.eventType, EventType::Holloween);
    EXPECT_TRUE(b.eventItem);
    EXPECT_FALSE(b._icon.IsSet());
    EXPECT_EQ(b.food, 0);

    EXPECT_EQ(data->objectToBeFound.Name(), "structures/fountain");
    EXPECT_EQ(data->structureNum, 4);
    EXPECT_EQ(TierLists(*data), (Tiers{{0}, {}}));

    // A scene field names the catalogue; every reader shares the one loaded copy.
    engine::AssetRef<StructureData> ref("t");
    // Compares addresses, so an equal but separately loaded copy would fail.
    EXPECT_EQ(ref.Get(), data.get());
    EXPECT_EQ(StructureData::Load("t"), data);
}

TEST_F(StructureDataTest, ABadMemberIsReportedWithItsPathAndTheRestLoads) {
    AddSprite("structures/fountain");
    // Each member is set into the middle entry, between food and ratingRequirement, so the
    // reported path starts with /structureData/1 and there is sound data on both sides of the
    // damage. The cases cover a wrong type, an unknown enumeration name, references to a missing
    // sprite and template, and unknown keys both nested and at entry level.
    struct Case {
        const char* member;
        const char* path;
    } cases[] = {
        {R"("price": "cheap")", "/structureData/1/price"},
        {R"("buildingType": "Castle")", "/structureData/1/buildingType"},
        {R"("_icon": "structures/no_such_art")", "/structureData/1/_icon"},
        {R"("structurePrefab": "NoSuchTemplate")", "/structureData/1/structurePrefab"},
        {R"("_name": {"EN": "Hut", "Klingon": "x"})", "/structureData/1/_name/Klingon"},
        {R"("colour": "red")", "/structureData/1/colour"},
    };
    for (const Case& c : cases) {
        // Every pass loads under the same name, so without this the first case's catalogue could
        // be returned for the later ones.
        Reset();
        AddSprite("structures/fountain");
        std::string text = std::string(R"({"structureData": [{"food": 1}, {"food": 7, )") + c.member +
                           R"(, "ratingRequirement": 2}, {"food": 3}], "structureNum": 5})";
        LogCapture log;
        auto data = LoadText(text);
        ASSERT_TRUE(data) << c.member;
        EXPECT_TRUE(log.Contains(std::string("data/t.json: ") + c.path)) << c.member;
        // Numbers keep their meaning: the damaged entry stays in its place with what could be read.
        ASSERT_EQ(data->structureData.size(), 3u) << c.member;
        EXPECT_EQ(data->structureData[1].food, 7) << c.member;
        EXPECT_EQ(data->structureData[1].ratingRequirement, 2) << c.member;
        // If entry 1 were dropped, this entry would move to index 1, and numbers stored in tiers
        // would point at the wrong structure.
        EXPECT_EQ(data->structureData[2].food, 3) << c.member;
        EXPECT_EQ(data->structureNum, 5) << c.member;
    }
}

TEST_F(StructureDataTest, TextThatIsNoCatalogueGivesNoneAndSaysWhy) {
    LogCapture log;
    EXPECT_FALSE(LoadText(R"({"structureData": [)"));
    // The text is 19 characters long and ends just after the opening bracket. The parser therefore
    // runs out at column 20 while it waits for element 0 of the list, which gives the path.
    EXPECT_TRUE(log.Contains("data/t.json: /structureData/0: not valid JSON at line 1, column 20"));
    StructureData::ClearCache();
    // This is valid JSON, but its top level is a list, so it is refused for its shape and not its
    // syntax.
    EXPECT_FALSE(LoadText("[1, 2]"));
    EXPECT_TRUE(log.Contains("a structure catalogue is a JSON object"));
    EXPECT_FALSE(StructureData::Load("missing"));
    EXPECT_TRUE(log.Contains("missing"));
}

// Tiers hold indices into structureData. In the mixed case entries 0 and 3 need level 0, entry 2
// level 1 and entry 5 level 2. The event items at 1 and 4 are skipped but still count in the
// numbering, which gives {0, 3}, {2}, {5}. The number of tiers is set beforehand and Balance keeps
// it.
TEST_F(StructureDataTest, BalanceGroupsShopStructuresByLevel) {
    struct Case {
        const char* what;
        std::vector<StructureData::Data> entries;
        size_t tiers;
        Tiers expected;
    } cases[] = {
        {"mixed",
         {Entry(0), Entry(1, true), Entry(1), Entry(0), Entry(2, true), Entry(2)},
         3,
         {{0, 3}, {2}, {5}}},
        {"event items only", {Entry(0, true), Entry(1, true)}, 2, {{}, {}}},
        {"empty catalogue", {}, 2, {{}, {}}},
        {"spare tiers stay empty", {Entry(0)}, 3, {{0}, {}, {}}},
    };
    for (const Case& c : cases) {
        StructureData data;
        data.structureData = c.entries;
        // Stale contents must go, not be appended to.
        data.tiers.assign(c.tiers, StructureData::Tier{{9, 9}});
        EXPECT_EQ(data.Balance(), 0) << c.what;
        EXPECT_EQ(TierLists(data), c.expected) << c.what;
        data.Balance();
        EXPECT_EQ(TierLists(data), c.expected) << c.what << " (second run)";
    }
}

TEST_F(StructureDataTest, BalanceLeavesOutAndLogsALevelWithoutATier) {
    StructureData data;
    data.structureData = {Entry(0), Entry(5), Entry(-1), Entry(1), Entry(7, true)};
    data.structureData[1]._name.EN = "Lighthouse";
    data.structureData[2]._name.EN = "Obelisk";
    data.tiers.resize(2);
    LogCapture log;
    // The result counts the entries left out: levels 5 and -1 have no place among tiers 0 and 1.
    // The event item at level 7 is passed over before that matters, so it is neither counted nor
    // logged.
    EXPECT_EQ(data.Balance(), 2);
    // Entry 3 keeps its own number although the two before it were left out.
    EXPECT_EQ(TierLists(data), (Tiers{{0}, {3}}));
    EXPECT_EQ(data.tiers.size(), 2u);
    EXPECT_TRUE(log.Contains("structure 1 \"Lighthouse\" needs level 5"));
    EXPECT_TRUE(log.Contains("structure 2 \"Obelisk\" needs level -1"));
    EXPECT_EQ(log.Count("Balance:"), 2u);  // the event item needs no tier
}

TEST_F(StructureDataTest, FindObjectReportsTheLastEntryWithTheIcon) {
    struct Case {
        const char* find;
        int expected;
        bool found;
    } cases[] = {
        {"structures/swing", 2, true},    // shared by entries 0 and 2: the later wins
        {"structures/hammock", 1, true},
        {"structures/fountain", 7, false},  // no entry has it: the old value stays
        {"", 7, false},                     // nothing to find matches no entry without an icon
    };
    for (const Case& c : cases) {
        StructureData data;
        data.structureData = {Entry(0, false, "structures/swing"), Entry(0, false, "structures/hammock"),
                              Entry(0, false, "structures/swing"), Entry(0)};
        // The four entries have indices 0 to 3, so a 7 afterwards can only be the old value and
        // not a match.
        data.structureNum = 7;
        data.objectToBeFound = engine::SpriteRef(c.find);
        EXPECT_EQ(data.FindObject(), c.found) << c.find;
        EXPECT_EQ(data.structureNum, c.expected) << c.find;
    }
}

TEST_F(StructureDataTest, TheStartingCatalogueIsComplete) {
    // The fixture has emptied the index, so the folder must be opened before Load can find the
    // catalogue.
    ASSERT_TRUE(AssetIndex::Current().Open(TEST_ASSETS_DIR));
    LogCapture log;
    auto data = StructureData::Load("structures");
    ASSERT_TRUE(data);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    // The enumeration's number is used as the index, so this array has to grow along with
    // BuildingType.
    int perTheme[4] = {};
    for (const StructureData::Data& d : data->structureData) {
        ++perTheme[static_cast<int>(d.buildingType)];
        EXPECT_TRUE(d._icon.IsSet()) << d._name.EN;
        engine::WriteContext w;
        // Written as JSON, the name has its languages as keys, so the loop needs no list of them.
        const engine::Json names = engine::Codec<game::StringT>::Write(d._name, w);
        for (auto& [language, text] : names.items())
            EXPECT_FALSE(text.get<std::string>().empty()) << d._name.EN << " has no " << language;
    }
    for (int n : perTheme) EXPECT_GE(n, 2);
    // The stored tiers are what Balance gives, and every shop structure is in one.
    StructureData balanced = *data;
    // Balance rewrites the tiers, so it runs on a copy; on the shared catalogue the next check
    // would compare the result with itself.
    EXPECT_EQ(balanced.Balance(), 0);
    EXPECT_EQ(TierLists(balanced), TierLists(*data));
}

// Reading a Structure takes a scene and its objects, which the catalogue fixture does not set up.
class StructureBehaviourTest : public test::EngineTest {};

TEST_F(StructureBehaviourTest, SpotsReadFromTheSceneWithEmptyEntriesKept) {
    LoadSceneText("S", R"({"objects": [{"id": 1, "name": "Hut",
        "components": [{"type": "Structure", "fluffyActivity": [{"ref": 2}, null, {"ref": 3}]}],
        "children": [{"id": 2, "name": "Spot0", "active": false}, {"id": 3, "name": "Spot1"}]}]})");
    auto* s = Get<game::Structure>("Hut");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->fluffyActivity.size(), 3u);
    EXPECT_EQ(s->fluffyActivity[0].Get(), Find("Hut/Spot0"));
    // The null keeps its place as an unset reference, so Spot1 stays at index 2 and does not move
    // up to 1.
    EXPECT_FALSE(s->fluffyActivity[1]);
    EXPECT_EQ(s->fluffyActivity[2].Get(), Find("Hut/Spot1"));
}
