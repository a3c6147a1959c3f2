/*
 * Plays the tutorial through its two parts and across restarts of the game. Start loads the main
 * scene from whatever the store holds, so calling it again within a test acts as a restart, and
 * the saved flags decide whether the welcome, a later step or nothing appears. GameManager's Wait
 * flag says that something holds the screen: the tests set it to keep steps back, and the tutorial
 * sets it for its own step. Progress is read from the active objects T1 to T5 and from the
 * captured analytics events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Clock.h"
#include "engine/services/Analytics.h"
#include "game/core/GameManager.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "game/tutorial/TutorialScript.h"
#include "support/GameFixture.h"

using namespace engine;
using game::GameManager;
using game::SaveManager;
using game::TutorialScript;

namespace {

// A main scene with the tutorial overlay and its steps, and an island with its controller.
const char* kMain = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "islandScenes": ["Greenland"],
     "ui": {"Tutorial": {"ref": 1}, "CashShop": {"ref": 2}, "fadeObject": {"ref": 3}}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": 2, "name": "CashShop", "active": false},
    {"id": 1, "name": "Tutorial", "active": false, "components": [{"type": "TutorialScript",
       "TutorialObject1": {"ref": 11}, "TutorialObject2": {"ref": 12}, "TutorialObject3": {"ref": 13},
       "ZoomToStuff": {"ref": 14}, "TutorialObject4": {"ref": 15}, "TutorialObject5": {"ref": 16},
       "TutorialObject6": {"ref": 17}}],
     "children": [{"id": 11, "name": "T1", "active": false}, {"id": 12, "name": "T2", "active": false},
                  {"id": 13, "name": "T3", "active": false}, {"id": 14, "name": "Zoom"},
                  {"id": 15, "name": "T4", "active": false}, {"id": 16, "name": "T5", "active": false},
                  {"id": 17, "name": "T6", "active": false}]},
    {"name": "Fade", "active": false, "components": [{"type": "Image", "id": 3}]}]}]})";

class TutorialScriptTest : public test::GameTest {
protected:
    TutorialScriptTest() {
        // A fixed time lets the tests compare the stamped start of the game with a known date.
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", kMain);
        // The GameManager lists Greenland among its island scenes, so this scene has to be
        // registered before the main one is loaded.
        AddScene("Greenland", R"({"objects": [{"name": "Isle", "components": [{"type": "IslandController"}]}]})");
    }
    // Without a record the store stays as the game last wrote it, which is what a restart finds.
    void Start(const std::string& record = "") {
        if (!record.empty()) store.SetString("save", record);
        app->Scenes().LoadNow("GameManager", false);
        Frames(1);
    }
    // Looked up on each call, because loading the scene again replaces the object and a kept
    // pointer would dangle.
    TutorialScript* Script() { return Get<TutorialScript>("Canvas/Tutorial"); }
    // Lists the first parameter's value of each event named "Tutorial", in the order sent, and
    // skips other events such as tutorial_finish.
    std::vector<std::string> Steps() const {
        std::vector<std::string> out;
        for (const auto& e : analytics.events)
            if (e.name == "Tutorial") out.push_back(e.params.at(0).second);
        return out;
    }

    AnalyticsCapture analytics;
};

// Part 1 is done and part 2 is not mentioned, which is the state that starts part 2. The one diary
// entry is there so that its removal can be seen.
const char* kBetweenParts = R"({"happiness": 100, "tutorialPart1Completed": true,
    "diaryCollected": [{"diaryNum": 0, "date": 46000.0}]})";

}  // namespace

TEST_F(TutorialScriptTest, EveryStartBeforePart1IsDoneBeginsAtTheWelcomeAndStampsTheStart) {
    Start();
    EXPECT_TRUE(Shown("Canvas/Tutorial/T1"));
    EXPECT_TRUE(SaveManager::data->startCounting);
    // OA dates count in days, so a second is 1/86400.
    const double second = 1.0 / 86400;  // the clock moves on with the first frame
    EXPECT_NEAR(SaveManager::data->gameStartOA, OADate::FromLocal(*CivilTime::Parse("2026-12-23T10:00:00")), second);

    // Stopped in the middle of part 1 (in the shop): the next start begins again.
    Script()->EnterBuild();
    SaveManager::SaveGame();
    // 22 hours after the first start, far beyond the tolerance, so an old stamp that was kept
    // would be noticed.
    app->GetClock().Set(*CivilTime::Parse("2026-12-24T08:00:00"));
    Start();
    EXPECT_TRUE(Shown("Canvas/Tutorial/T1"));
    EXPECT_FALSE(Shown("Canvas/Tutorial/T2"));
    EXPECT_NEAR(SaveManager::data->gameStartOA, OADate::FromLocal(*CivilTime::Parse("2026-12-24T08:00:00")), second);
}

TEST_F(TutorialScriptTest, AStartAfterTheFirstStructureWasPlacedGoesOnFromWellDoneOnceTheScreenIsFree) {
    // The game stopped between placing the first structure and "well done".
    Start(R"({"islandSaves": [{"islandName": "Greenland", "islandSlotStructure": [-1, -1, 6, -1]}], "happiness": 1750})");
    // The record names no tutorial step. That the welcome is over has to be worked out from the
    // rest of it, such as the slot that already holds structure 6.
    GameManager::instance->Wait = true;  // the island's new fluffies hold the screen
    // More than two seconds, long enough for a step that ignored Wait to appear.
    Frames(130);
    EXPECT_FALSE(Shown("Canvas/Tutorial/T1")) << "no welcome to an island with no fluffies yet";
    EXPECT_FALSE(Shown("Canvas/Tutorial/T4"));
    GameManager::instance->Wait = false;
    Frames(65);
    EXPECT_TRUE(Shown("Canvas/Tutorial/T4"));
    EXPECT_FALSE(Shown("Canvas/Tutorial/T1"));
    // Counting has to start on this path too, although the welcome that normally comes first is
    // skipped.
    EXPECT_TRUE(SaveManager::data->startCounting);
}

TEST_F(TutorialScriptTest, Part1OpensTheShopShowsTheNextStepASecondLaterAndRestartsIntoPart2) {
    Start();
    Script()->EnterBuild();
    // 50 frames fall short of a second and the 15 after them pass it, so the two checks enclose
    // the delay.
    Frames(50);
    EXPECT_FALSE(Shown("Canvas/Tutorial/T2")) << "not before a second has passed";
    Frames(15);
    EXPECT_TRUE(Shown("Canvas/Tutorial/T2"));

    Script()->TutorialPart1Completed();
    // Looks at the stored text and not at SaveManager::data, because the text is what survives a
    // restart.
    EXPECT_NE(store.GetString("save").find("\"tutorialPart1Completed\":true"), std::string::npos) << "saved at once";
    Script()->RefreshGame();
    Frames(2);
    // Part 2 reports "4" when it starts, as it does alone when the game is started between the
    // parts, so finding it here shows that RefreshGame led into part 2.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"1", "3", "4"}));
    EXPECT_TRUE(Shown("Canvas/Tutorial")) << "part 2 runs on the overlay";
}

TEST_F(TutorialScriptTest, Part2EmptiesTheDiaryAndWaitsForAFreeScreenCheckingOnceASecond) {
    Start(kBetweenParts);
    EXPECT_TRUE(SaveManager::data->diaryCollected.empty());
    EXPECT_EQ(Steps(), (std::vector<std::string>{"4"}));
    // Set one frame after the start, before the step has appeared.
    GameManager::instance->Wait = true;  // a pop-up holds the screen
    Frames(180);
    EXPECT_FALSE(Shown("Canvas/Tutorial/T5"));
    GameManager::instance->Wait = false;
    Frames(65);  // the next check comes within a second
    EXPECT_TRUE(Shown("Canvas/Tutorial/T5"));
    EXPECT_TRUE(GameManager::instance->Wait) << "the tutorial now holds the screen itself";

    // Every start between the parts runs part 2 again.
    SaveManager::data->diaryCollected.emplace_back(1, 46001.0);
    // With the new entry in memory and in the store alike, an empty diary after the next start
    // must come from part 2 clearing it again.
    SaveManager::SaveGame();
    Start();
    EXPECT_TRUE(SaveManager::data->diaryCollected.empty());
    // The capture belongs to the fixture and outlives the scenes, so the events of both starts add
    // up.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"4", "4"}));
}

TEST_F(TutorialScriptTest, FinishingHidesTheOverlayForGoodAndSaysSo) {
    Start(kBetweenParts);
    Script()->TutorialPart2Completd();
    EXPECT_FALSE(Shown("Canvas/Tutorial"));
    EXPECT_TRUE(SaveManager::data->tutorialPart2Completed);
    EXPECT_NE(store.GetString("save").find("\"tutorialPart2Completed\":true"), std::string::npos);
    // Stops the test here if nothing was sent, since back() on an empty list is undefined.
    ASSERT_FALSE(analytics.events.empty());
    const AnalyticsEvent& last = analytics.events.back();
    EXPECT_EQ(last.name, "tutorial_finish");
    EXPECT_EQ(last.params, (AnalyticsParams{{"", ""}}));

    // Drops the events of the first start, so that the empty list below speaks for the second one
    // alone.
    analytics.events.clear();
    Start();
    EXPECT_FALSE(Shown("Canvas/Tutorial"));
    EXPECT_TRUE(Steps().empty());
}

TEST_F(TutorialScriptTest, Part2WaitsForTheIslandWhosePopUpsMayHoldTheScreen) {
    // Does not use Start, which runs a frame after loading; the island's absence has to be checked
    // before any frame.
    store.SetString("save", kBetweenParts);
    app->Scenes().LoadNow("GameManager", false);
    ASSERT_EQ(game::IslandController::instance, nullptr) << "the island comes in a frame or more later";
    Frames(1);
    // Wait is already false at this point, so a step that relied on the flag alone would take the
    // screen for free too early.
    ASSERT_FALSE(GameManager::instance->Wait);
    EXPECT_FALSE(Shown("Canvas/Tutorial/T5")) << "the screen is not known to be free before the island is there";
    // Over a second, which leaves time for the island to load and for the next check to find it.
    Frames(70);
    EXPECT_NE(game::IslandController::instance, nullptr);
    EXPECT_TRUE(Shown("Canvas/Tutorial/T5"));
}
