/*
 * Lets a test run one component against plain structs that record calls and return values the test
 * has set. StandInServices builds the parts, joins them into a GameServices and provides that for
 * as long as it lives. Data flows both ways through public fields: the test fills in the record,
 * the flags and the screen beforehand and reads counters and call lists afterwards. Nothing here
 * moves the game on by itself, so a call to travel changes no island and a waiting action stays
 * waiting.
 */
#pragma once
// Stand-ins for the main scene's services: a record in memory, counters and a travel that
// remember what they were told, an island on screen the test chooses, and a screen and
// catalogue the test fills in. While it lives, components created take these instead of a
// GameManager's, so a test can run one component without the main scene.
//
//   test::StandInServices s;
//   s.record.happiness = 500;
//   ... create the component, call it ...
//   EXPECT_EQ(s.travel.calls, (std::vector<std::string>{"ExitShop"}));
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/core/GameServices.h"
#include "game/core/IslandProgress.h"
#include "game/core/MainScreen.h"
#include "game/island/IslandButton.h"
#include "game/structures/StructureData.h"

namespace test {

// Plays two roles in one object, keeper of the record and display of the counters, which is why
// StandInServices passes it to IslandProgress twice.
struct StandInRecord : game::IslandProgress::Keeper, game::IslandProgress::Counters {
    game::SaveManager::Data record;
    int saves = 0;
    // The -1 means that nothing has been shown yet, which tells a missing call from one that
    // showed 0.
    int happinessShown = -1;
    int levelShown = -1;
    std::vector<int> levelsGained;

    // Hands out a reference, so what a component writes is at once visible in the test's record,
    // with or without a Save.
    game::SaveManager::Data& Record() override { return record; }
    void Save() override { ++saves; }
    void ReportProgress(int, int) override {}
    void ShowHappiness(int shown) override { happinessShown = shown; }
    // Only the level is kept; the first two numbers are dropped, so a test cannot check them here.
    void ShowRating(int, int, int level) override { levelShown = level; }
    void LevelGained(int level, bool) override { levelsGained.push_back(level); }
};

// Remembers each call by name; the island screen is free unless the test says otherwise.
struct StandInTravel : game::Travel {
    std::vector<std::string> calls;
    // Independent of held: HoldIsland does not make the screen busy, so a test that wants both
    // sets both.
    bool screenFree = true;
    bool held = false;
    bool fishingOpen = false;
    bool switching = false;
    // Nothing in this struct runs these. Setting screenFree to true later does not start them
    // either; the test has to call them itself.
    std::vector<std::function<void()>> waiting;  // actions waiting for a free screen

    void EnterShop() override { calls.push_back("EnterShop"); }
    void ExitShop() override { calls.push_back("ExitShop"); }
    void EnterCashShop() override { calls.push_back("EnterCashShop"); }
    void OpenDiary() override { calls.push_back("OpenDiary"); }
    void ExitFishing() override { calls.push_back("ExitFishing"); }
    void CollectDiary() override { calls.push_back("CollectDiary"); }
    // The target is joined to the name, so travel to Isle is logged as "TravelTo Isle". Neither
    // switching nor the current island changes.
    void TravelTo(const std::string& islandScene) override { calls.push_back("TravelTo " + islandScene); }
    bool Switching() const override { return switching; }
    bool IslandScreenFree() const override { return screenFree; }
    bool CloudsShown() const override { return false; }
    // On a free screen the action runs inside this call, before it returns; otherwise it is stored
    // in order of arrival.
    void WhenIslandScreenFree(std::function<void()> action) override {
        if (screenFree) action();
        else waiting.push_back(std::move(action));
    }
    void ShowWhenIslandScreenFree(engine::Ref<engine::GameObject> popUp) override {
        // The reference is looked up when the action runs, not when it is queued, so a pop-up
        // destroyed in between is skipped.
        WhenIslandScreenFree([popUp] {
            if (engine::GameObject* o = popUp.Get()) o->SetActive(true);
        });
    }
    void HoldIsland(bool hold) override { held = hold; }
    bool IslandHeld() const override { return held; }
    void SetFishingOpen(bool open) override { fishingOpen = open; }
    bool FishingOpen() const override { return fishingOpen; }
};

struct StandInIsland : game::IslandOnScreen {
    game::IslandController* island = nullptr;
    std::string current = "Isle";
    game::IslandLocation location = game::IslandLocation::GreenIsle;
    int perPopUp = 3;
    int heartsSpawned = 0;
    int starsSpawned = 0;
    bool tookTap = false;

    game::IslandController* Island() const override { return island; }
    const std::string& CurrentIsland() const override { return current; }
    game::IslandLocation Location() const override { return location; }
    // Takes over name and place but leaves the island pointer alone; a test that needs a
    // controller sets it separately.
    void IslandArrived(const std::string& sceneName, game::IslandLocation where, float) override {
        current = sceneName;
        location = where;
    }
    int HappinessPerPopUp() const override { return perPopUp; }
    // Adds up hearts, not calls: 2 and then 3 give 5. The position is ignored.
    void SpawnHearts(int count, engine::Vec2) override { heartsSpawned += count; }
    void SpawnStar(int qty, engine::GameObject*) override { starsSpawned += qty; }
    bool WorldTookTap() const override { return tookTap; }
};

struct StandInParts : game::SceneParts {
    game::MainScreen screen;
    engine::AssetRef<game::StructureData> structures;
    std::vector<engine::Ref<game::IslandButton>> islandButtons;

    engine::Ref<engine::Label> levelLabel;
    const game::MainScreen& Screen() const override { return screen; }
    const engine::Ref<engine::Label>& LevelLabel() const override { return levelLabel; }
    const game::StructureData* Structures() const override { return structures.Get(); }
    // This and the null getters below mean a component under test must manage without these parts.
    const game::EventData* Events() const override { return nullptr; }
    const game::FishData* Fish() const override { return nullptr; }
    game::DiaryData* Diary() const override { return nullptr; }
    game::Fishing* FishingStage() const override { return nullptr; }
    game::AudioManager* Audio() const override { return nullptr; }
    game::AdsController* Ads() const override { return nullptr; }
    game::NotificationManager* Notifications() const override { return nullptr; }
    const std::vector<engine::Ref<game::IslandButton>>& IslandButtons() const override { return islandButtons; }
};

// The order of the members matters, since they are built from top to bottom: saved comes before
// the reference and the progress that use it, and services after all it joins. Being last,
// provided is also the first to go, while the services it was given still exist.
struct StandInServices {
    StandInRecord saved;
    // A shorter name for the same record, so that tests can write s.record; it is not a copy.
    game::SaveManager::Data& record = saved.record;
    std::vector<int> levelTable{100, 100, 100};
    game::IslandProgress progress{saved, saved, levelTable};
    StandInTravel travel;
    StandInIsland island;
    StandInParts parts;
    game::GameServices services{saved, progress, travel, island, parts};
    game::GameServices::Provided provided{services};
};

}  // namespace test
