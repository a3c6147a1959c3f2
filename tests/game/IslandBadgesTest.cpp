/*
 * Checks the badges that the map shows on each island: hearts to collect, an event standing, an
 * upgrade to buy. Main builds a map of three islands from Island, and the fixture's Start turns
 * pieces of JSON into a saved record, loads the scene and opens the map. Badges then reads back
 * which ones are on. What is due depends on times in the record measured against the test clock,
 * so a test picks either a recent or a long past time, or moves the clock.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <tuple>

#include "engine/runtime/Clock.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameManager.h"
#include "game/island/IslandBadges.h"
#include "game/island/IslandButton.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::GameManager;
using game::IslandBadges;
using game::SaveManager;

namespace {

// An island button with its three badges (ids from `id` on) and, when level > 0, its hint.
std::string Island(const std::string& name, int id, int level) {
    // The ids are counted from the button's own: +1 to +3 for the badges, +4 for the hint, +5 and
    // +6 for the two count labels. Islands therefore need ids at least 7 apart; Main uses 20, 30
    // and 40.
    const char* names[] = {"Hearts", "Event", "Upgrade"};
    std::string badges;
    for (int i = 0; i < 3; ++i)
        badges += fmt::format(R"({}{{"id": {}, "name": "{}", "active": false, "components": [{{"type": "RectTransform"}}]}})",
                              i ? ", " : "", id + 1 + i, names[i]);
    // An island of level 0 is open from the start and gets neither the reference nor the object
    // for a hint.
    std::string hint = level ? fmt::format(R"(, "hint": {{"ref": {}}})", id + 4) : "";
    std::string hintNode = level ? fmt::format(R"(, {{"id": {}, "name": "{}Hint", "active": false}})", id + 4, name) : "";
    // Doubled braces are literal ones for fmt. The hint is placed after the island's closing
    // brace, as its sibling, because it has to stay visible while the island itself is hidden.
    return fmt::format(R"({{"name": "{0}", "components": [
        {{"type": "IslandButton", "id": {1}, "islandName": "{0}", "ratingRequirement": {2}{3}}},
        {{"type": "IslandBadges", "hearts": {{"ref": {4}}}, "event": {{"ref": {5}}}, "upgrade": {{"ref": {6}}},
         "heartsCount": {{"ref": {9}}}, "eventCount": {{"ref": {10}}}, "upgrades": 2, "step": 90}}],
      "children": [{7}, {{"name": "HeartsCount", "components": [{{"type": "Label", "id": {9}}}]}},
                   {{"name": "EventCount", "components": [{{"type": "Label", "id": {10}}}]}}]}}{8})",
                       name, id, level, hint, id + 1, id + 2, id + 3, badges, hintNode, id + 5, id + 6);
}

// The refs in islandButtons must match the ids given to Island below. The required levels 0, 3 and
// 11 set when each island appears, and happinessCollectAmount makes every pop-up worth 4 hearts.
std::string Main() {
    return fmt::format(R"({{"objects": [
  {{"name": "Camera", "components": [{{"type": "Camera"}}]}},
  {{"name": "GM", "components": [{{"type": "GameManager", "structureData": "cat", "happinessCollectAmount": 4, "islandScenes": ["Greenland", "PirateIsle"],
     "islandButtons": [{{"ref": 20}}, {{"ref": 30}}, {{"ref": 40}}], "ui": {{"Map": {{"ref": 2}}}}}}]}},
  {{"name": "Canvas", "components": [{{"type": "Canvas"}}], "children": [
    {{"id": 2, "name": "Map", "active": false, "children": [{}, {}, {}]}}]}}]}})",
                       Island("Greenland", 20, 0), Island("PirateIsle", 30, 3), Island("RockIsle", 40, 11));
}

// One structure at index 0, so an islandSlotStructure of [0] has 3 food and [-1] has nothing
// built. The food limits how many fluffies a reset can bring.
const char* kCatalogue = R"({"structureData": [{"price": 100, "food": 3, "structurePrefab": "Hut"}]})";

// 2026-12-23 09:50 and long before; the tests' clock is 10:00.
const char* kRecent = "46379.41";
// The unit is days: the .41 above is 9.84 hours, about 09:50, and this value lies 79 days earlier,
// so whatever is timed from it is due. Both are text because they are pasted into JSON.
const char* kLongAgo = "46300.0";

// "cat" is the name that the game manager's structureData refers to, and Hut the prefab its only
// entry names. Greenland is the one island given a scene here.
class IslandBadgesTest : public test::GameTest {
protected:
    IslandBadgesTest() {
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", Main());
        AddScene("Greenland", R"({"objects": [{"name": "Isle", "components": [{"type": "IslandController"}]}]})");
        AssetIndex::Current().AddInMemory(AssetKind::Data, "cat", kCatalogue);
        AddTemplate("Hut", R"({"name": "Hut"})");
    }
    // Greenland is the island on screen; `pirate` is Pirate Isle's record, or empty for none.
    void Start(const std::string& greenland, const std::string& pirate, const std::string& more) {
        // The arguments are JSON fields without their braces. `greenland` and `more` must hold at
        // least one field each, or a stray comma would break the record.
        std::string islands = R"({"islandName": "Greenland", )" + greenland + "}";
        if (!pirate.empty()) islands += R"(, {"islandName": "PirateIsle", )" + pirate + "}";
        // Pirate Isle shows from level 3
        std::string level = more.find("islandLevel") == std::string::npos ? R"(, "islandLevel": 3)" : "";
        // The level is added only when `more` does not set one, so the key never appears twice.
        store.SetString("save", R"({"islandSaves": [)" + islands + "], " + more + level + "}");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        // The badges sit under the map, which starts inactive, so it has to be opened and given a
        // frame before they can be read.
        GameManager::instance->ActiveMap();
        Frames(1);
    }
    void Reset() {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
    }
    // Joins the names in a fixed order with single spaces, so a test can compare the whole set
    // with one string; no badge gives an empty one.
    std::string Badges(const std::string& island) {
        std::string out;
        for (const char* badge : {"Hearts", "Event", "Upgrade"})
            if (Shown("Canvas/Map/" + island + "/" + badge)) out += std::string(out.empty() ? "" : " ") + badge;
        return out;
    }
};

}  // namespace

// A due reset is judged by what it will bring, not by what is there now: with food it means hearts
// even when all are collected, and the standing event no longer counts; with nothing built there
// are none. Upgrades wait for the tutorial's end and stop at level 2, the scene's limit. Times of
// 46400.0 lie about 20 days ahead of the clock, and nothing is due from them.
TEST_F(IslandBadgesTest, EachOwnedIslandShowsWhatWaitsThere) {
    std::string recent = std::string(R"("lastResetOA": )") + kRecent + R"(, "lastUpgradeOA": )" + kRecent;
    std::string uncollected = R"("activeFluffies": [{"happinessCollected": true}, {"happinessCollected": false}])";
    std::string collected = R"("activeFluffies": [{"happinessCollected": true}])";
    std::string event = R"("islandEvents": [{"islandSlotNum": 0, "eventNum": 0}])";
    struct Case {
        const char* name;
        std::string pirate;
        std::string more;
        const char* badges;
    } cases[] = {
        {"hearts left uncollected", recent + ", " + uncollected, R"("tutorialPart2Completed": true)", "Hearts"},
        {"every heart collected", recent + ", " + collected, R"("tutorialPart2Completed": true)", ""},
        {"a reset due, with food", std::string(R"("lastResetOA": )") + kLongAgo + R"(, "lastUpgradeOA": )" + kRecent +
                                       R"(, "islandSlotStructure": [0], )" + collected + ", " + event,
         R"("tutorialPart2Completed": true, "mapTutorial": true)", "Hearts"},
        {"a reset due, nothing built", std::string(R"("lastResetOA": )") + kLongAgo + R"(, "lastUpgradeOA": )" + kRecent +
                                           R"(, "islandSlotStructure": [-1], )" + uncollected,
         R"("tutorialPart2Completed": true, "mapTutorial": true)", ""},
        {"an event standing", recent + ", " + event, R"("tutorialPart2Completed": true)", "Event"},
        {"an upgrade due", std::string(R"("lastResetOA": )") + kRecent + R"(, "lastUpgradeOA": )" + kLongAgo,
         R"("tutorialPart2Completed": true)", "Upgrade"},
        {"every upgrade bought", std::string(R"("upgradeLevel": 2, "lastResetOA": )") + kRecent + R"(, "lastUpgradeOA": )" +
                                     kLongAgo,
         R"("tutorialPart2Completed": true)", ""},
        {"upgrades before the tutorial's end", std::string(R"("lastResetOA": )") + kRecent + R"(, "lastUpgradeOA": )" +
                                                   kLongAgo + ", " + uncollected,
         R"("tutorialPart2Completed": false)", "Hearts"},
        {"the clock set back", R"("lastResetOA": 46400.0, "lastUpgradeOA": 46400.0, "islandSlotStructure": [0], )" +
                                   collected + ", " + event,
         R"("tutorialPart2Completed": true, "mapTutorial": true)", "Event"},
        {"all three", std::string(R"("lastResetOA": )") + kRecent + R"(, "lastUpgradeOA": )" + kLongAgo + ", " +
                          uncollected + ", " + event,
         R"("tutorialPart2Completed": true, "islandLevel": 3)", "Hearts Event Upgrade"},
        {"not owned", "", R"("tutorialPart2Completed": true, "islandLevel": 3)", ""},
    };
    for (const Case& c : cases) {
        Reset();
        Start(recent, c.pirate, c.more);
        EXPECT_EQ(Badges("PirateIsle"), c.badges) << c.name;
        // The badges work out a coming reset without carrying it out. Comparing the whole record
        // as text catches a change to any saved field while the map is open.
        std::string before = SaveManager::ToJson(*SaveManager::data);
        Frames(2);
        EXPECT_EQ(SaveManager::ToJson(*SaveManager::data), before) << c.name << ": read only";
    }
}

TEST_F(IslandBadgesTest, TheIslandOnScreenShowsWhatItsNextOpeningBrings) {
    // Looked at past its reset, the island on screen brings its hearts back when it is opened
    // again (from the map too), and the event standing on it then goes.
    Start(std::string(R"("lastResetOA": )") + kRecent + R"(, "lastUpgradeOA": )" + kRecent +
              R"(, "islandSlotStructure": [0], "islandEvents": [{"islandSlotNum": 0, "eventNum": 0}])",
          "", R"("tutorialPart2Completed": true, "mapTutorial": true)");
    ASSERT_TRUE(SaveManager::GetIsland(*SaveManager::data, "Greenland")->activeFluffies.empty()) << "no fluffies: food is the island's";
    EXPECT_EQ(Badges("Greenland"), "Event");
    // The last reset was at about 09:50. Ten minutes later it was not due and the event showed;
    // now more than two hours have passed, so the hearts take its place.
    app->GetClock().Set(*CivilTime::Parse("2026-12-23T12:00:00"));
    Frames(1);
    EXPECT_EQ(Badges("Greenland"), "Hearts");
}

// Hidden badges take no room. With a step of 90, badge i of n sits at (i - (n - 1) / 2) * 90: two
// give -45 and 45, three give -90, 0 and 90.
TEST_F(IslandBadgesTest, TheShownBadgesSitSideBySideCentred) {
    Start(std::string(R"("lastResetOA": )") + kRecent + R"(, "lastUpgradeOA": )" + kRecent,
          std::string(R"("lastResetOA": )") + kRecent + R"(, "lastUpgradeOA": )" + kLongAgo +
              R"(, "islandEvents": [{"islandSlotNum": 0, "eventNum": 0}])",
          R"("tutorialPart2Completed": true, "islandLevel": 3)");
    ASSERT_EQ(Badges("PirateIsle"), "Event Upgrade");
    auto x = [this](const char* badge) {
        return Get<RectTransform>(std::string("Canvas/Map/PirateIsle/") + badge)->AnchoredPosition().x;
    };
    EXPECT_FLOAT_EQ(x("Event"), -45);
    EXPECT_FLOAT_EQ(x("Upgrade"), 45);
    // The last argument is happinessCollected. One uncollected fluffy added to the live record is
    // enough to bring up the third badge and move the others at the next frame.
    SaveManager::GetIsland(*SaveManager::data, "PirateIsle")->activeFluffies.emplace_back(-1, -1, 0, false);
    Frames(1);
    ASSERT_EQ(Badges("PirateIsle"), "Hearts Event Upgrade");
    EXPECT_FLOAT_EQ(x("Hearts"), -90);
    EXPECT_FLOAT_EQ(x("Event"), 0);
    EXPECT_FLOAT_EQ(x("Upgrade"), 90);
    // The question goes to Greenland's badges on purpose: they answer for another island too, and
    // with 0 for a name that no button has.
    const IslandBadges* badges = Find("Canvas/Map/Greenland")->GetComponent<IslandBadges>();
    EXPECT_EQ(badges->UpgradesOf("PirateIsle"), 2);
    EXPECT_EQ(badges->UpgradesOf("Atlantis"), 0);
}

TEST_F(IslandBadgesTest, AnIslandNotReachedYetIsHintedInItsPlace) {
    // Only the first element names its type; the braces after it are converted to the same tuple.
    // Levels 3 and 11 equal the requirements, which shows that reaching the number is enough.
    for (auto [level, pirateShown, rockShown] : {std::tuple{0, false, false}, {3, true, false}, {11, true, true}}) {
        Reset();
        // Pirate Isle is not in this record, so its button depends on the level alone and not on
        // being owned.
        Start(std::string(R"("lastResetOA": )") + kRecent, "", R"("islandLevel": )" + std::to_string(level));
        EXPECT_EQ(Shown("Canvas/Map/PirateIsle"), pirateShown) << level;
        EXPECT_EQ(Shown("Canvas/Map/PirateIsleHint"), !pirateShown) << level;
        EXPECT_EQ(Shown("Canvas/Map/RockIsle"), rockShown) << level;
        EXPECT_EQ(Shown("Canvas/Map/RockIsleHint"), !rockShown) << level;
        EXPECT_TRUE(Shown("Canvas/Map/Greenland"));
    }
}

// Hearts are counted as pop-ups times 4. Two uncollected of three give 8. For a due reset the
// fluffies are those it will leave: 1 + 1 = 2 gives 8, while a count of 5 is held to the 3 food
// and gives 12.
TEST_F(IslandBadgesTest, TheBadgesSayHowManyHeartsAndEventsWait) {
    std::string recent = std::string(R"("lastResetOA": )") + kRecent + R"(, "lastUpgradeOA": )" + kRecent;
    std::string due = std::string(R"("lastResetOA": )") + kLongAgo + R"(, "lastUpgradeOA": )" + kRecent;
    struct Case {
        const char* name;
        std::string pirate;
        const char* hearts;
        const char* events;
    } cases[] = {
        {"two pop-ups of four hearts",
         recent + R"(, "activeFluffies": [{"happinessCollected": false}, {"happinessCollected": true}, {"happinessCollected": false}],
                    "islandEvents": [{"islandSlotNum": 0, "eventNum": 0}, {"islandSlotNum": 1, "eventNum": 2}])",
         "8", "2"},
        // a reset brings at least one more fluffy while the food allows, and drops the events
        {"a reset due, room for more", due + R"(, "fluffyCount": 1, "islandSlotStructure": [0],
                                              "islandEvents": [{"islandSlotNum": 0, "eventNum": 0}])", "8", "0"},
        {"a reset due, full", due + R"(, "fluffyCount": 5, "islandSlotStructure": [0])", "12", "0"},
    };
    // Greenland's own times are recent in each case, so what differs comes from Pirate Isle's
    // record alone.
    for (const Case& c : cases) {
        Reset();
        Start(recent, c.pirate, R"("tutorialPart2Completed": true, "mapTutorial": true)");
        EXPECT_EQ(Text("Canvas/Map/PirateIsle/HeartsCount"), c.hearts) << c.name;
        EXPECT_EQ(Text("Canvas/Map/PirateIsle/EventCount"), c.events) << c.name;
    }
}
