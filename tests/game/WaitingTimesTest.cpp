/*
 * Checks the waiting times the player sees: for the next fluffies or hearts, for fishing and for
 * the next upgrade. Two plain tests cover the arithmetic first, the rounding in Readout::Duration
 * and the due times in SavedTime. The rest load a small game from a save put together out of JSON
 * fragments, then move the clock or change live values and run a frame, since the texts follow the
 * current state frame by frame. Dates in the saves are OA dates, days with the time as a fraction,
 * and the clock starts at 2026-12-23 10:00.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Random.h"
#include "game/core/GameManager.h"
#include "game/core/SavedTime.h"
#include "game/island/IslandController.h"
#include "game/island/UpgradeWaitNote.h"
#include "game/island/WaitingTimes.h"
#include "game/save/SaveManager.h"
#include "game/text/Readout.h"
#include "support/GameFixture.h"

using namespace engine;
using game::GameManager;
using game::IslandController;
using game::SaveManager;
using game::WaitingTimes;

namespace {

// Seconds are rounded up to minutes before they are split into hours: 3599 s becomes 60 min and so
// "1 h", never "60 min". 3601 s becomes 61 min, "1 h 1 min". Negative input shows as 0, and a full
// day stays "24 h", as there is no unit above hours.
TEST(Readout, DurationRoundsUpToWholeMinutes) {
    struct Case {
        int64_t seconds;
        const char* shown;
    } cases[] = {
        {-30, "0 min"},  {1, "1 min"},      {59, "1 min"},       {60, "1 min"},   {61, "2 min"},
        {3599, "1 h"},   {3600, "1 h"},     {3601, "1 h 1 min"}, {6000, "1 h 40 min"},
        {7199, "2 h"},   {86340, "23 h 59 min"}, {86400, "24 h"},
    };
    // The three patterns serve hours with minutes, whole hours, and less than an hour, so that no
    // zero part is printed.
    for (const Case& c : cases)
        EXPECT_EQ(game::Readout::Duration(c.seconds, "{h} h {m} min", "{h} h", "{m} min"), c.shown) << c.seconds;
    // The word order and units come from the patterns alone, so a language needs no code of its
    // own.
    EXPECT_EQ(game::Readout::Duration(6000, "{h}時間{m}分", "{h}時間", "{m}分"), "1時間40分");
}

// DueAt gives the end of a wait and SecondsTo what is left of it. A start at 09:40 with 2 hours
// ends at 11:40, 6000 s after 10:00. The result always lies between 0 and the full length, even
// for a start months ahead.
TEST(SavedTime, WaitsStayWithinTheirLengthAndATimeAheadCountsFromNow) {
    LocalMs now = *CivilTime::Parse("2026-12-23T10:00:00");
    auto at = [](const char* when) { return OADate::FromLocal(*CivilTime::Parse(when)); };
    struct Case {
        const char* start;
        double hours;
        int64_t left;
    } cases[] = {
        {"2026-12-23T10:00:00", 2, 7200},
        {"2026-12-23T09:40:00", 2, 6000},
        {"2026-12-23T08:00:00", 2, 0},
        {"2026-12-20T08:00:00", 2, 0},     // long past: none, never negative
        {"2026-12-23T10:30:00", 2, 7200},  // ahead of now (clock set back): counts from now
        {"2027-03-01T10:00:00", 24, 86400},
        {"2026-12-23T09:00:00", 0, 0},
    };
    for (const Case& c : cases) {
        // Compared to the exact second, although a time such as 09:40 has no exact value as a
        // binary fraction of a day; cutting the fraction off instead of rounding could give 5999.
        EXPECT_EQ(game::SavedTime::SecondsTo(game::SavedTime::DueAt(at(c.start), c.hours, now), now), c.left) << c.start;
        // Only a time ahead of now is moved, and to now.
        double saved = at(c.start);
        bool ahead = *CivilTime::Parse(c.start) > now;
        // CatchUp changes its argument in place and returns whether it did. A start equal to now
        // is not ahead and stays as it is.
        EXPECT_EQ(game::SavedTime::CatchUp(saved, now), ahead) << c.start;
        // An exact comparison of doubles on purpose: a time that is not ahead has to come back bit
        // for bit, not converted there and back.
        EXPECT_EQ(saved, ahead ? OADate::FromLocal(now) : at(c.start)) << c.start;
    }
}

// Every readout has its own text in the scene, with {t} for the finished duration and {h} and {m}
// for its parts, so the expected strings in the tests below are put together from these patterns.
const char* kMain = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "structureData": "cat", "islandScenes": ["Isle"],
     "islandRating": {"RatingRequirement": [3, 5, 8]},
     "ui": {"canvas": {"ref": 1}, "fishingButton": {"ref": 4}}}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "id": 1}], "children": [
    {"name": "Home", "components": [{"type": "WaitingTimes", "fluffyWait": {"ref": 2}, "fluffyWaitText": {"ref": 3},
        "fishingWait": {"ref": 5}, "fishingWaitTime": {"ref": 6},
        "fluffiesIn": {"EN": "New fluffies in {t}"}, "heartsIn": {"EN": "New hearts in {t}"},
        "fluffiesOnReturn": {"EN": "Fluffies when you come back"}, "heartsOnReturn": {"EN": "Hearts when you come back"},
        "buildForFluffies": {"EN": "Build and fluffies come"},
        "hoursMinutes": {"EN": "{h} h {m} min"}, "hoursOnly": {"EN": "{h} h"}, "minutesOnly": {"EN": "{m} min"},
        "upgradeIn": {"EN": "Upgrade in {t}"}, "upgradeSoon": {"EN": "Upgrade soon"},
        "upgradeNoteIn": {"EN": "Next upgrade in {t}"}, "upgradeNoteSoon": {"EN": "Next upgrade on your next visit"}}],
     "children": [
      {"id": 2, "name": "FluffyWait", "active": false, "children": [{"name": "Text", "components": [{"type": "Label", "id": 3}]}]},
      {"id": 4, "name": "Fishing", "active": false},
      {"id": 5, "name": "FishingWait", "active": false, "children": [{"name": "Time", "components": [{"type": "Label", "id": 6}]}]}]}]}]})";

// The only structure feeds three, so on an island with one Hut a fluffyCount of 1 leaves room for
// more and 3 is full.
const char* kCatalogue = R"({"structureData": [{"price": 100, "food": 3, "structurePrefab": "Hut"}]})";

// One slot, two upgrades, each with its offer and its wait.
const char* kIsle = R"({"objects": [
  {"name": "Controller", "components": [{"type": "IslandController",
     "islandSlots": [{"structureTransform": {"ref": 10}}],
     "islandUpgrades": [
       {"cost": 100, "rating": 1, "buyObject": {"ref": 20}, "waitObject": {"ref": 21}, "waitTime": {"ref": 22},
        "waitNoteText": {"ref": 24}},
       {"cost": 200, "rating": 2, "buyObject": {"ref": 30}, "waitObject": {"ref": 31}, "waitTime": {"ref": 32}}]}]},
  {"id": 10, "name": "Slot 0"},
  {"id": 20, "name": "Offer0", "active": false},
  {"id": 21, "name": "Wait0", "active": false, "components": [{"type": "UpgradeWaitNote", "note": {"ref": 23}}],
   "children": [{"name": "Time", "components": [{"type": "Label", "id": 22}]},
    {"id": 23, "name": "Note", "active": false, "children": [{"name": "Text", "components": [{"type": "Label", "id": 24}]}]}]},
  {"id": 30, "name": "Offer1", "active": false},
  {"id": 31, "name": "Wait1", "active": false, "children": [{"name": "Time", "components": [{"type": "Label", "id": 32}]}]}]})";

// 2026-12-23 09:50, ten minutes before the tests' clock
const char* kTenMinutesAgo = "46379.4097222222";

// island_ points at the controller of the loaded island and is fetched again by each Start, so it
// must not be used between Reset and the next Start.
class WaitingTimesTest : public test::GameTest {
protected:
    WaitingTimesTest() {
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", kMain);
        AddScene("Isle", kIsle);
        AssetIndex::Current().AddInMemory(AssetKind::Data, "cat", kCatalogue);
        AddTemplate("Hut", R"({"name": "Hut"})");
        // A fixed seed makes random choices the same in each run.
        Random::Seed(3);
    }
    // Both arguments are bare JSON members without outer braces: the first goes into the island's
    // record, the second to the top level of the save. Neither may be empty, because the commas
    // around them are already written.
    void Start(const std::string& island, const std::string& more = R"("mapTutorial": true)") {
        store.SetString("save", R"({"islandSaves": [{"islandName": "Isle", )" + island + "}], " + more + "}");
        app->Scenes().LoadNow("GameManager", false);
        Frames(2);
        island_ = IslandController::instance;
        ASSERT_NE(island_, nullptr);
    }
    // Needed before a second Start in one test, so that the new save is not passed over in favour
    // of the live data of the previous one.
    void Reset() {
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
    }
    // Folds visibility and text into one string, so a table can expect "hidden" like any other
    // result.
    std::string FluffyWait() { return Shown("Canvas/Home/FluffyWait") ? Text("Canvas/Home/FluffyWait/Text") : "hidden"; }

    IslandController* island_ = nullptr;
};

// The reset comes two hours after lastResetOA: from 09:50 it is due at 11:50, 1 h 50 min after the
// clock's 10:00. The date 46400.0 lies three weeks ahead, so that wait starts afresh at 2 h. One
// case has fishingTutorialPart02Completed in place of mapTutorial and still shows the timer, while
// the last has neither and hides it.
TEST_F(WaitingTimesTest, TheNextFluffiesFollowTheResetClock) {
    struct Case {
        const char* name;
        std::string island;
        std::string more;
        const char* later;  // clock moved on after the set-up, or nothing
        std::string shown;
    } cases[] = {
        {"food for more", std::string(R"("fluffyCount": 1, "islandSlotStructure": [0], "lastResetOA": )") + kTenMinutesAgo,
         R"("mapTutorial": true)", nullptr, "New fluffies in 1 h 50 min"},
        {"full island", std::string(R"("fluffyCount": 3, "islandSlotStructure": [0], "lastResetOA": )") + kTenMinutesAgo,
         R"("mapTutorial": true)", nullptr, "New hearts in 1 h 50 min"},
        {"half a minute left", std::string(R"("fluffyCount": 1, "islandSlotStructure": [0], "lastResetOA": )") + kTenMinutesAgo,
         R"("mapTutorial": true)", "2026-12-23T11:49:30", "New fluffies in 1 min"},
        {"due while looking", std::string(R"("fluffyCount": 1, "islandSlotStructure": [0], "lastResetOA": )") + kTenMinutesAgo,
         R"("mapTutorial": true)", "2026-12-23T11:50:00", "Fluffies when you come back"},
        {"clock set back", R"("fluffyCount": 1, "islandSlotStructure": [0], "lastResetOA": 46400.0)",
         R"("fishingTutorialPart02Completed": true)", nullptr, "New fluffies in 2 h"},
        {"clock set back while looking", std::string(R"("fluffyCount": 1, "islandSlotStructure": [0], "lastResetOA": )") + kTenMinutesAgo,
         R"("mapTutorial": true)", "2026-12-22T10:00:00", "New fluffies in 2 h"},
        {"nothing built yet", std::string(R"("fluffyCount": 0, "lastResetOA": )") + kTenMinutesAgo,
         R"("mapTutorial": true)", nullptr, "Build and fluffies come"},
        {"every visit resets", R"("fluffyCount": 1, "islandSlotStructure": [0])", R"("mapTutorial": false)", nullptr, "hidden"},
    };
    for (const Case& c : cases) {
        Reset();
        Start(c.island, c.more);
        // Moved only after the set-up, so the new text must come from the running frame and not
        // from loading the island.
        if (c.later) app->GetClock().Set(*CivilTime::Parse(c.later));
        Frames(1);
        EXPECT_EQ(FluffyWait(), c.shown) << c.name;
        // Back to 10:00, or the next case would be set up at the time this one ended with.
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
    }
}

TEST_F(WaitingTimesTest, TheFishingCoolDownStandsInForTheButton) {
    Start(std::string(R"("fishCaughtCount": 2, "lastResetOA": )") + kTenMinutesAgo,
          R"("mapTutorial": true, "fishingTutorialPart01Completed": true)");
    // The timer counts up towards the cool-down, and the label shows the rest: 30 - 10 = 20.
    island_->fishingTimer = 10;
    Frames(1);
    ASSERT_TRUE(Shown("Canvas/Home/FishingWait"));
    EXPECT_EQ(Text("Canvas/Home/FishingWait/Time"), "00: 20") << "two fish caught: 30 s, 10 s of it gone";

    GameManager::instance->FishingOpened = true;
    Frames(1);
    EXPECT_FALSE(Shown("Canvas/Home/FishingWait")) << "not while fishing";
    GameManager::instance->FishingOpened = false;

    // One frame adds about 0.017 s and takes the timer past 30; the second leaves time for the
    // button and the wait to change places.
    island_->fishingTimer = 29.99f;
    Frames(2);
    EXPECT_TRUE(Shown("Canvas/Home/Fishing"));
    EXPECT_FALSE(Shown("Canvas/Home/FishingWait")) << "the button is back";

    Reset();
    // Without fishingTutorialPart01Completed in the save, neither the wait nor its countdown
    // applies.
    Start(std::string(R"("lastResetOA": )") + kTenMinutesAgo, R"("mapTutorial": true, "tutorialPart2Completed": true)");
    Frames(1);
    EXPECT_FALSE(Shown("Canvas/Home/FishingWait")) << "before the first invitation there is no cool-down";
}

// The level picks the entry and the date picks what it shows. 46379.375 is 09:00 on the same day,
// so an hour of the 24 is gone and 23 h are left; 46300.0 is long past, so the offer stands there
// and its timer is hidden. Outside the tutorial, an entry shows its timer or its offer, not both.
TEST_F(WaitingTimesTest, TheNextUpgradeShowsWhenItIsOffered) {
    struct Case {
        const char* name;
        std::string island;
        std::string more;
        const char* wait0;
        const char* wait1;
        bool offer0, offer1;
    } cases[] = {
        {"bought an hour ago", R"("upgradeLevel": 1, "lastUpgradeOA": 46379.375)", R"("tutorialPart2Completed": true)",
         "hidden", "Upgrade in 23 h", false, false},
        {"first one, due", R"("upgradeLevel": 0, "lastUpgradeOA": 46300.0)",
         R"("tutorialPart2Completed": true, "islandUpgradeTutorial": true)", "hidden", "hidden", true, false},
        {"all bought", R"("upgradeLevel": 2, "lastUpgradeOA": 46379.375)", R"("tutorialPart2Completed": true)",
         "hidden", "hidden", false, false},
        {"in the tutorial", R"("upgradeLevel": 0, "lastUpgradeOA": 46379.375)", R"("tutorialPart2Completed": false)",
         "hidden", "hidden", false, false},
        {"clock set back", R"("upgradeLevel": 0, "lastUpgradeOA": 46400.0)", R"("tutorialPart2Completed": true)",
         "Upgrade in 24 h", "hidden", false, false},
    };
    auto wait = [this](const char* path) {
        return Shown(std::string(path)) ? Text(std::string(path) + "/Time") : std::string("hidden");
    };
    for (const Case& c : cases) {
        Reset();
        // The recent lastResetOA goes into every case, so that no reset of the island is due
        // during the set-up.
        Start(std::string(R"("lastResetOA": )") + kTenMinutesAgo + ", " + c.island, c.more);
        Frames(1);
        EXPECT_EQ(wait("Wait0"), c.wait0) << c.name;
        EXPECT_EQ(wait("Wait1"), c.wait1) << c.name;
        EXPECT_EQ(Shown("Offer0"), c.offer0) << c.name;
        EXPECT_EQ(Shown("Offer1"), c.offer1) << c.name;
    }

    // Due while the island is on screen: it is offered when the island opens next.
    Reset();
    Start(std::string(R"("lastResetOA": )") + kTenMinutesAgo + R"(, "upgradeLevel": 0, "lastUpgradeOA": 46379.375)",
          R"("tutorialPart2Completed": true)");
    // Exactly 24 hours after the last upgrade. The wait runs out in the middle of a visit, and the
    // timer changes its words and stays.
    app->GetClock().Set(*CivilTime::Parse("2026-12-24T09:00:00"));
    Frames(1);
    EXPECT_EQ(wait("Wait0"), "Upgrade soon") << "the timer says what it counts down to";
}

// Only the first upgrade in the scene has a note, so the test stays at level 0. The note repeats
// the timer's countdown in a full sentence, and both change together.
TEST_F(WaitingTimesTest, ATapOnTheUpgradeTimerSaysInWordsWhatItCountsDownTo) {
    Start(std::string(R"("lastResetOA": )") + kTenMinutesAgo + R"(, "upgradeLevel": 0, "lastUpgradeOA": 46379.375)",
          R"("tutorialPart2Completed": true)");
    Frames(1);
    auto* timer = Get<game::UpgradeWaitNote>("Wait0");
    ASSERT_TRUE(Shown("Wait0"));
    EXPECT_FALSE(Shown("Wait0/Note")) << "closed until tapped";

    timer->Toggle();
    Frames(1);
    ASSERT_TRUE(Shown("Wait0/Note"));
    EXPECT_EQ(Text("Wait0/Note/Text"), "Next upgrade in 23 h");
    timer->Toggle();
    Frames(1);
    EXPECT_FALSE(Shown("Wait0/Note")) << "a second tap closes it";

    timer->Toggle();
    // Together with the 120 frames below this brackets the closing time: still open at three
    // seconds, closed by five.
    Frames(60 * 3);
    EXPECT_TRUE(Shown("Wait0/Note")) << "still open after three seconds";
    Frames(60 * 2);
    EXPECT_FALSE(Shown("Wait0/Note")) << "it closes by itself";

    // Due while on screen: the words follow the timer's.
    timer->Toggle();
    // The note was reopened just before, so it is well within its time and has to change its words
    // while open.
    app->GetClock().Set(*CivilTime::Parse("2026-12-24T09:00:00"));
    Frames(1);
    EXPECT_EQ(Text("Wait0/Note/Text"), "Next upgrade on your next visit");

    // The timer goes (another upgrade is next) and comes back: the note went with it.
    SaveManager::GetIsland(*SaveManager::data, "Isle")->upgradeLevel = 1;
    Frames(1);
    EXPECT_FALSE(Shown("Wait0"));
    SaveManager::GetIsland(*SaveManager::data, "Isle")->upgradeLevel = 0;
    Frames(1);
    ASSERT_TRUE(Shown("Wait0"));
    // Only a few frames have passed since the note was opened, so it cannot have closed by its own
    // time; it was closed when its timer went away.
    EXPECT_FALSE(Shown("Wait0/Note"));
}

}  // namespace
