/*
 * Drives the game manager through a small main scene held as JSON text, with a clock the tests set
 * and a store they fill, and checks what the player would see and what the record keeps. Every
 * test goes through Start, which stores a record, loads the scene and runs two frames. The test
 * then calls the manager or posts a notice, lets frames pass and looks objects up by their path.
 * The record, SaveManager::data, is static and outlives a scene, so tests that start the game
 * several times clear it before each new start.
 */
#include <gtest/gtest.h>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Time.h"
#include "engine/services/Analytics.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/core/SmallBehaviours.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::GameManager;
using game::SaveManager;

namespace {

// A main scene with the references the game manager's operations touch, and two islands.
const char* kMain = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "happinessCollectAmount": 3,
     "islandScenes": ["Greenland", "PirateIsle", "BeachIsle"], "panels": [{"ref": 5}, {"ref": 8}, {"ref": 18}, {"ref": 19}],
     "islandRating": {"islandRatingTMP": {"ref": 11}, "islandLevelTMP": {"ref": 12}, "fill": {"ref": 13}, "RatingRequirement": [3, 5, 8]},
     "ui": {"fadeObject": {"ref": 2}, "happinessTMP": {"ref": 3}, "happinessTMP2": {"ref": 4}, "Map": {"ref": 5},
            "mapTutorial": {"ref": 6}, "clouds": {"ref": 7}, "fishingTutorial": {"ref": 8}, "fishingUpdateTutorial": {"ref": 9},
            "IslandLevelUP": {"ref": 14}, "islandLevelUpTutorial": {"ref": 15}, "nextLvl": {"ref": 16}, "Tutorial": {"ref": 17},
            "CashShop": {"ref": 18}, "fishingStage": {"ref": 19}}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Happiness", "components": [{"type": "Label", "id": 3}]},
    {"name": "Happiness2", "components": [{"type": "Label", "id": 4}]},
    {"name": "Rating", "components": [{"type": "Label", "id": 11}]},
    {"name": "Level", "components": [{"type": "Label", "id": 12}]},
    {"name": "Fill", "components": [{"type": "Image", "id": 13}]},
    {"id": 5, "name": "Map", "active": false},
    {"id": 6, "name": "MapTutorial", "active": false},
    {"id": 7, "name": "Clouds", "active": false},
    {"id": 8, "name": "FishingTutorial", "active": false},
    {"id": 9, "name": "FishingUpdate", "active": false},
    {"id": 14, "name": "LevelUp", "active": false},
    {"id": 15, "name": "LevelUpTutorial", "active": false},
    {"name": "NextLevel", "components": [{"type": "Label", "id": 16}]},
    {"id": 17, "name": "Tutorial", "active": false},
    {"id": 18, "name": "CashShop", "active": false},
    {"id": 19, "name": "FishingStage", "active": false},
    {"name": "Fade", "active": false, "components": [{"type": "Image", "id": 2}]}]}]})";

// An island scene needs no more than one object named after it: the tests only ask whether the
// scene is loaded, not what is in it.
std::string Island(const char* name) {
    return std::string(R"({"objects": [{"name": ")") + name + R"("}]})";
}

// Fixes the clock at 10:00 and registers the main scene and the three islands that its
// islandScenes list names. Nothing is loaded until Start, so a test can choose the record first.
class GameManagerTest : public test::GameTest {
protected:
    GameManagerTest() {
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", kMain);
        for (const char* name : {"Greenland", "PirateIsle", "BeachIsle"}) AddScene(name, Island(name));
    }
    // The record has to be in the store before the scene loads. An empty argument leaves the store
    // alone, which makes a first run as long as no "save" key is there. The function returns void
    // because ASSERT_NE can only be used in one that does.
    void Start(const std::string& record = "") {
        if (!record.empty()) store.SetString("save", record);
        app->Scenes().LoadNow("GameManager", false);
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        Frames(2);
    }

    GameManager* gm = nullptr;
};

}  // namespace

// The rating label shows stars against the first entry of RatingRequirement, hence "0 / 3". The
// level label counts from one while the record's islandLevel counts from zero, hence "1".
TEST_F(GameManagerTest, ANewPlayerStartsOnGreenlandBehindTheCloudsWithTheTutorialAndAFirstSave) {
    Start();
    EXPECT_TRUE(log.Contains("New Save"));
    EXPECT_NE(app->Scenes().GetScene("Greenland"), nullptr);
    EXPECT_TRUE(Shown("Canvas/Clouds"));
    EXPECT_TRUE(Shown("Canvas/Tutorial"));
    EXPECT_TRUE(store.HasKey("save")) << "first run saves through AddHappiness(0)";
    EXPECT_EQ(Text("Canvas/Happiness"), "2000");
    EXPECT_EQ(Text("Canvas/Happiness2"), "2000");
    EXPECT_EQ(Text("Canvas/Rating"), "0 / 3");
    EXPECT_EQ(Text("Canvas/Level"), "1");
}

// The list is searched from its end for an island the game has. The fourth name is not in
// islandScenes, so it is logged and passed over, and PirateIsle, the third, is opened. The unknown
// entry stays in the record, which therefore still holds four.
TEST_F(GameManagerTest, StartUpOpensTheLastIslandOfTheRecordThatTheGameHas) {
    Start(R"({"islandSaves": [{"islandName": "Greenland"}, {"islandName": "BeachIsle"}, {"islandName": "PirateIsle"},
             {"islandName": "../../etc/passwd"}], "tutorialPart2Completed": true})");
    EXPECT_NE(app->Scenes().GetScene("PirateIsle"), nullptr);
    EXPECT_EQ(app->Scenes().GetScene("BeachIsle"), nullptr);
    EXPECT_TRUE(log.Contains("the save names an island \"../../etc/passwd\""));
    EXPECT_FALSE(Shown("Canvas/Tutorial"));
    EXPECT_EQ(SaveManager::data->islandSaves.size(), 4u) << "the record is left as it is";
}

// Two things cause a restart: an absence of five minutes or more, with 4m59s just short of it, or
// having finished part one of the tutorial but not part two, where even one second is enough. A
// clock set back by a day gives a negative absence and does not restart.
TEST_F(GameManagerTest, ReturningAfterFiveMinutesOrBetweenTheTutorialPartsRestartsTheGame) {
    struct Case {
        const char* away;
        bool part1, part2;
        bool reloads;
    } cases[] = {
        {"+4m59s", false, false, false}, {"+5m", false, false, true}, {"+2h", true, true, true},
        {"+1s", true, false, true},      {"+4m59s", true, true, false}, {"-1d", false, false, false},
    };
    for (const Case& c : cases) {
        // Each case has to be a first run: the scenes, the static record and the stored one all
        // go, or Start would carry on from the case before.
        app->Scenes().UnloadAll();
        SaveManager::data.reset();
        store.DeleteAll();
        Start();
        SaveManager::data->tutorialPart1Completed = c.part1;
        SaveManager::data->tutorialPart2Completed = c.part2;
        // The Ref turns false once its object is destroyed. A restart replaces the game manager,
        // so an empty Ref below means the game was reloaded, while a plain pointer could not tell.
        Ref<GameManager> before = gm;
        app->PostNotice(Notice::ToBackground);
        Frames(1);
        double away = SaveManager::data->awayOA;
        EXPECT_EQ(away, app->GetClock().NowOA() - 0.0) << "awayOA is stamped and saved on going away";
        app->GetClock().Move(*CivilTime::ParseDurationMs(c.away));
        // The frame that handles the return moves the clock on as well. For "+5m" the clock goes
        // forward 300000 - 17 = 299983 ms here, and that frame brings the absence back to the five
        // minutes under test.
        app->GetClock().Move(-17);  // the frame's own time
        app->PostNotice(Notice::ToForeground);
        Frames(2);
        EXPECT_EQ(!before, c.reloads) << c.away << " part1=" << c.part1 << " part2=" << c.part2;
        EXPECT_EQ(SaveManager::data->awayOA, away) << "coming back does not change awayOA";
    }
}

// The action has to run at full black because it swaps what is on screen, and the player must not
// see the change.
TEST_F(GameManagerTest, TransitRunsItsActionOnceAtFullBlackAndTakesAboutOnePointTwoSeconds) {
    Start();
    int calls = 0;
    // Starts outside the range of an alpha, so an action that never ran cannot pass for one that
    // ran at some point of the fade.
    float alphaAtAction = -1;
    Image* fade = Get<Image>("Canvas/Fade");
    gm->StartRoutine(gm->Transit([&] {
        ++calls;
        alphaAtAction = fade->color.a;
    }));
    // No frame has run yet: StartRoutine carries the routine to its first wait at once, so the
    // image is already on.
    EXPECT_TRUE(Find("Canvas/Fade")->ActiveSelf());
    // Later children of a canvas are drawn over earlier ones, so the last place puts the fade
    // above every other panel.
    EXPECT_EQ(Find("Canvas/Fade")->Parent()->Children().back().get(), Find("Canvas/Fade")) << "brought to front";
    int frames = FramesUntilFadeEnds();
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(alphaAtAction, 1.0f);
    // At 60 frames a second the tolerance allows from 69 to 75 frames, which leaves room for
    // rounding at the ends of the two fades.
    EXPECT_NEAR(frames / 60.0, 1.2, 0.06);

    // No action: fades out and in and hides the image.
    gm->StartRoutine(gm->Transit(nullptr));
    EXPECT_NEAR(FramesUntilFadeEnds() / 60.0, 1.2, 0.06);
    EXPECT_FALSE(Find("Canvas/Fade")->ActiveSelf());
}

// One long session: panels opened in earlier steps stay open, and later steps count on that. Each
// FramesUntilFadeEnds lets a transition finish before the next call starts another.
TEST_F(GameManagerTest, PanelsOpenBehindTheFadeAndTheirFirstTimeCases) {
    Start();
    gm->OpenMap();
    EXPECT_FALSE(Shown("Canvas/Map")) << "the panel changes only at full black";
    FramesUntilFadeEnds();
    EXPECT_TRUE(Shown("Canvas/Map"));
    EXPECT_TRUE(Shown("Canvas/MapTutorial"));
    EXPECT_TRUE(SaveManager::data->mapTutorial);
    Find("Canvas/MapTutorial")->SetActive(false);
    gm->CloseMap();
    FramesUntilFadeEnds();
    EXPECT_FALSE(Shown("Canvas/Map"));
    gm->OpenMap();
    FramesUntilFadeEnds();
    EXPECT_FALSE(Shown("Canvas/MapTutorial")) << "the map tutorial shows once";

    gm->OpenFish();
    // The flag is set by the call itself, before the fade has run, unlike the panel, which waits
    // for full black.
    EXPECT_TRUE(gm->FishingOpened);
    FramesUntilFadeEnds();
    EXPECT_TRUE(Shown("Canvas/FishingTutorial"));
    EXPECT_FALSE(Shown("Canvas/FishingStage"));
    // Left before the catch: fishing can be opened again, and the lesson is still to come.
    gm->ExitFishingTutorial();
    EXPECT_FALSE(gm->FishingOpened);
    FramesUntilFadeEnds();
    EXPECT_FALSE(Shown("Canvas/FishingTutorial"));
    EXPECT_FALSE(Shown("Canvas/FishingUpdate")) << "the bait page follows a finished lesson only";
    gm->OpenFish();
    FramesUntilFadeEnds();
    EXPECT_TRUE(Shown("Canvas/FishingTutorial"));
    // Stands in for the catch. With this flag set, the same exit that showed nothing before now
    // leads to the bait page.
    SaveManager::data->fishingTutorialPart02Completed = true;
    gm->ExitFishingTutorial();
    FramesUntilFadeEnds();
    EXPECT_FALSE(Shown("Canvas/FishingTutorial"));
    EXPECT_TRUE(Shown("Canvas/FishingUpdate"));

    // Esc closes the panel on top (once the clouds have gone), but nothing while the first
    // part of the tutorial leads the player.
    Find("Canvas/Clouds")->SetActive(false);
    gm->EnterCashShop();
    FramesUntilFadeEnds();
    EXPECT_TRUE(Shown("Canvas/CashShop"));
    // The refusal below is only meaningful while the tutorial is on screen, so the test stops here
    // if it is not.
    ASSERT_TRUE(Shown("Canvas/Tutorial"));
    app->PostNotice(Notice::Back);
    FramesUntilFadeEnds();
    EXPECT_TRUE(Shown("Canvas/CashShop")) << "the tutorial's pointer would be left on nothing";
    SaveManager::data->tutorialPart1Completed = true;
    app->PostNotice(Notice::Back);
    FramesUntilFadeEnds();
    EXPECT_FALSE(Shown("Canvas/CashShop"));
    // One Back closes one panel. The map was opened before the shop and lies under it, so it is
    // still there.
    EXPECT_TRUE(Shown("Canvas/Map"));
}

// The trip has two waits of half a second: the clouds cover the screen, the islands are swapped,
// and the map goes away after the second wait.
TEST_F(GameManagerTest, LoadIslandSwitchesBehindTheCloudsAndHidesTheMap) {
    Start();
    gm->islandToBeLoaded = "PirateIsle";
    gm->currentIsland = "Greenland";
    Find("Canvas/Map")->SetActive(true);
    gm->LoadIsland();
    EXPECT_TRUE(Shown("Canvas/Clouds"));
    // 29 frames are 0.483 s, just under the half second; the two after them make 31, or 0.517 s,
    // just over it.
    Frames(29);
    EXPECT_EQ(app->Scenes().GetScene("PirateIsle"), nullptr) << "half a second behind the clouds first";
    Frames(2);
    EXPECT_NE(app->Scenes().GetScene("PirateIsle"), nullptr);
    EXPECT_EQ(app->Scenes().GetScene("Greenland"), nullptr);
    EXPECT_TRUE(Shown("Canvas/Map"));
    Frames(31);
    EXPECT_FALSE(Shown("Canvas/Map"));
}

// "Atlantis" is not in islandScenes. The old island must not be unloaded for it, and the switching
// state has to be released, or no later trip could start.
TEST_F(GameManagerTest, TravelToAnIslandThatDoesNotExistStaysOnTheIslandOnScreen) {
    Start();
    gm->islandToBeLoaded = "Atlantis";
    gm->LoadIsland();
    Frames(90);
    EXPECT_NE(app->Scenes().GetScene("Greenland"), nullptr);
    EXPECT_TRUE(log.Contains("cannot travel to \"Atlantis\""));
    EXPECT_FALSE(gm->Switching()) << "the next trip may start";
}

TEST_F(GameManagerTest, HappinessSaturatesAndRatingFollowsTheLevelTable) {
    Start();
    // The clouds count as covering the island screen, and a level-up waits for that screen to be
    // free. Left on, they would hold back the pop-up checked below.
    Find("Canvas/Clouds")->SetActive(false);
    AnalyticsCapture analytics;
    gm->AddHappiness(-2000);
    EXPECT_EQ(Text("Canvas/Happiness"), "0");
    // From 0 this reaches the largest int exactly, so the next 5 would overflow if the sum were
    // not held at the limit.
    gm->AddHappiness(2147483647);
    gm->AddHappiness(5);
    EXPECT_EQ(SaveManager::data->happiness, 2147483647);

    // The first level needs 3 stars, so one more star completes it. The event carries the 3 stars
    // and the level being left, "1"; after that the stars start again at 0 and the next
    // requirement, 5, is shown.
    SaveManager::data->islandRating = 2;
    gm->AddRating();
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].params, (AnalyticsParams{{"level_sub", "3"}, {"level", "1"}}));
    EXPECT_EQ(SaveManager::data->islandLevel, 1);
    EXPECT_EQ(SaveManager::data->islandRating, 0);
    EXPECT_EQ(Text("Canvas/Level"), "2");
    EXPECT_EQ(Text("Canvas/NextLevel"), "2");
    EXPECT_EQ(Text("Canvas/Rating"), "0 / 5");
    EXPECT_FLOAT_EQ(Get<Image>("Canvas/Fill")->fillAmount, 0.0f);
    EXPECT_TRUE(Shown("Canvas/LevelUp"));
    // The lesson about levels waits for the pop-up, which lists what the level unlocked.
    Frames(3);
    EXPECT_FALSE(Shown("Canvas/LevelUpTutorial"));
    Find("Canvas/LevelUp")->SetActive(false);
    Frames(2);
    EXPECT_TRUE(Shown("Canvas/LevelUpTutorial"));
    EXPECT_TRUE(SaveManager::data->islandRatingTutorial);

    Find("Canvas/LevelUpTutorial")->SetActive(false);
    // 4 + 1 meets the second requirement, 5, and gives level 2, the last index of the table.
    SaveManager::data->islandRating = 4;
    gm->AddRating();
    EXPECT_EQ(SaveManager::data->islandLevel, 2);
    EXPECT_FALSE(Shown("Canvas/LevelUpTutorial")) << "the tutorial shows at the first level-up only";

    // The last level: stars report but add nothing.
    SaveManager::data->islandRating = 6;
    gm->AddRating();
    EXPECT_EQ(SaveManager::data->islandRating, 6);
    EXPECT_EQ(analytics.events.back().params, (AnalyticsParams{{"level_sub", "6"}, {"level", "3"}}));
    EXPECT_EQ(Text("Canvas/Rating"), "6 / 8");
}

// The minute is reported as it begins, so a counter at zero sends "1" straight away, and the
// second frame sends nothing more.
TEST_F(GameManagerTest, ThePlayTimeCounterReportsEachMinuteOfTheFirstHour) {
    Start();
    AnalyticsCapture analytics;
    GameObject* counter = Find("Canvas")->AddChild("Timer");
    counter->AddComponent<game::TimerCounter>();
    SaveManager::data->playTimeSeconds = 0;
    SaveManager::data->playTimeMin = 0;
    Frames(2);
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "timer");
    EXPECT_EQ(analytics.events[0].params, (AnalyticsParams{{"timer", "1"}}));

    // 0.01 s short of the hour is less than one frame of 1/60 s, so the three frames are sure to
    // cross it, with minute 60 the last one to report.
    SaveManager::data->playTimeSeconds = 3599.99f;
    SaveManager::data->playTimeMin = 59;
    Frames(3);
    EXPECT_EQ(analytics.events.back().params, (AnalyticsParams{{"timer", "60"}}));
    // An exact comparison is enough: floats near 3600 are about 0.00024 apart, so one more frame
    // counted would show.
    float stopped = SaveManager::data->playTimeSeconds;
    Frames(5);
    EXPECT_EQ(SaveManager::data->playTimeSeconds, stopped) << "counting stops for good at an hour";
}

// The record has the tutorial and the lesson about levels already done, so neither can cover the
// island screen and confuse the result.
TEST_F(GameManagerTest, ALevelUpWaitsUntilThePlayerIsBackOnTheIslandScreen) {
    Start(R"({"islandSaves": [{"islandName": "Greenland"}], "tutorialPart2Completed": true, "islandRatingTutorial": true})");
    Find("Canvas/Clouds")->SetActive(false);
    ASSERT_TRUE(gm->IslandScreenFree());
    for (const char* cover : {"Canvas/Map", "Canvas/CashShop", "Canvas/FishingStage", "Canvas/FishingTutorial",
                              "Canvas/Clouds", "Canvas/Fade"}) {
        SCOPED_TRACE(cover);
        // The round before left the pop-up open, which would spoil the check that it stays away
        // under the cover.
        Find("Canvas/LevelUp")->SetActive(false);
        Find(cover)->SetActive(true);
        EXPECT_FALSE(gm->IslandScreenFree());
        // 100 is above each requirement in the scene's table (3, 5 and 8), so a round does not
        // depend on the level the earlier ones reached.
        SaveManager::data->islandRating = 100;
        gm->AddRating();
        Frames(3);
        EXPECT_FALSE(Shown("Canvas/LevelUp")) << "not over what the player is looking at";
        Find(cover)->SetActive(false);
        Frames(1);
        EXPECT_TRUE(Shown("Canvas/LevelUp"));
    }
}

// The order of islandSaves decides alone. An older record's lastIsland is ignored whether it names
// an owned island or an unknown one, and it disappears at the next save.
TEST_F(GameManagerTest, StartUpOpensTheLastIslandOfTheListWhateverOlderRecordsSay) {
    struct Case {
        const char* islands;  // the record's islands, in the order acquired
        const char* last;     // an older record's island last shown, or nothing
        const char* opened;
    } cases[] = {
        {R"({"islandName": "Greenland"}, {"islandName": "BeachIsle"}, {"islandName": "PirateIsle"})", "\"BeachIsle\"",
         "PirateIsle"},  // three islands: the third, not the one last shown
        {R"({"islandName": "Greenland"}, {"islandName": "PirateIsle"})", "\"Greenland\"", "PirateIsle"},
        {R"({"islandName": "Greenland"}, {"islandName": "PirateIsle"})", nullptr, "PirateIsle"},
        {R"({"islandName": "Greenland"}, {"islandName": "PirateIsle"})", "\"Atlantis\"", "PirateIsle"},
        {R"({"islandName": "PirateIsle"}, {"islandName": "Atlantis"})", nullptr, "PirateIsle"},  // one the game lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.islands);
        app->Scenes().UnloadAll();
        // Without this the record loaded for the last case would still be in memory. The stored
        // text needs no clearing, as Start writes over it.
        SaveManager::data.reset();
        // A null last leaves the field out altogether, as in a record that never had it.
        std::string last = c.last ? std::string(", \"lastIsland\": ") + c.last : std::string();
        Start(std::string(R"({"islandSaves": [)") + c.islands + R"(], "tutorialPart2Completed": true)" + last + "}");
        EXPECT_NE(app->Scenes().GetScene(c.opened), nullptr);
        SaveManager::SaveGame();
        EXPECT_EQ(store.GetString("save").find("lastIsland"), std::string::npos) << "no longer written";
    }
}
