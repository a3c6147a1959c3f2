#pragma once
// The hub of the game, the object on the main scene "GameManager". It wires the game's parts
// and keeps the names the scenes and action lists call (EnterShop, OpenMap, AddHappiness, ...),
// which forward to them:
//   - IslandProgress: happiness, rating and level;
//   - PanelsAndTravel: the fade, the panels, Back(), the trips behind the clouds;
//   - IslandLife: start-up from the record, the tap on the world, the away rule, hearts and stars.
// It provides the game's components their services (GameServices: the record and its saving,
// progress, travel, the island on screen, the scene's parts) while it lives; components take
// them from there and never reach through `instance`, which stays for the program's wiring.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/audio/AudioManager.h"
#include "game/core/GameServices.h"
#include "game/core/IslandLife.h"
#include "game/core/IslandLocation.h"
#include "game/core/IslandProgress.h"
#include "game/core/MainScreen.h"
#include "game/core/PanelsAndTravel.h"
#include "game/events/EventData.h"
#include "game/island/IslandButton.h"
#include "game/structures/StructureData.h"

namespace game {

class FishData;
class DiaryData;
class Fishing;
class NotificationManager;
class AdsController;

class GameManager : public engine::Behaviour {
public:
    using Location = IslandLocation;

    // The screen (the scene's "ui").
    using UI = MainScreen;


    // The rating display and the level table.
    struct IslandRating {
        engine::Ref<engine::Label> islandRatingTMP;
        engine::Ref<engine::Label> islandLevelTMP;
        engine::Ref<engine::Image> fill;
        std::vector<int> RatingRequirement;

        static void Describe(engine::RecordBuilder<IslandRating>& r);
    };

    static inline GameManager* instance = nullptr;

    engine::AssetRef<StructureData> structureData;
    engine::Ref<AudioManager> audioManager;
    engine::AssetRef<EventData> eventData;
    engine::AssetRef<FishData> fishData;
    engine::AssetRef<DiaryData> diaryData;
    engine::Ref<game::Fishing> fishing;
    engine::Ref<game::NotificationManager> notificationManager;
    engine::Ref<game::AdsController> adsController;
    int happinessCollectAmount = 0;
    float resetHours = 0;
    std::string currentIsland;
    std::string islandToBeLoaded;
    bool Wait = false;
    UI ui;
    Location currectionLocation = Location::GreenIsle;
    bool FishingOpened = false;
    IslandRating islandRating;
    std::vector<engine::Ref<IslandButton>> islandButtons;
    // The island scenes of the game; a name from the save is opened only if it is here.
    std::vector<std::string> islandScenes;
    // Every panel that covers the island screen while it is shown (shop, map, books, ...).
    std::vector<engine::Ref<engine::GameObject>> panels;

    static constexpr const char* kMainScene = "GameManager";
    static constexpr float kTapRadius = IslandLife::kTapRadius;
    static constexpr double kAwayMinutes = IslandLife::kAwayMinutes;
    static constexpr float kStarDelay = IslandLife::kStarDelay;
    static constexpr int kHeartValue = IslandLife::kHeartValue;

    // The parts, for the program's wiring and tests; components take services instead.
    IslandProgress& Progress() { return progress_; }
    PanelsAndTravel& Panels() { return travel_; }
    IslandLife& Life() { return life_; }
    const GameServices& Services() const { return services_; }

    // Happiness, rating and level (IslandProgress), by the scenes' names.
    void AddHappiness(int amount) { progress_.AddHappiness(amount); }
    void Give10000() { AddHappiness(10000); }
    void AddRating() { progress_.AddRating(); }
    void UpdateRating() { progress_.UpdateRating(); }
    // A flyer reached its counter, or went without reaching it: what it carried is shown.
    void HeartLanded(int amount) { progress_.HappinessLanded(amount); }
    void StarLanded(bool credited) { progress_.StarLanded(credited); }

    // The island's life (IslandLife).
    void SpawnStar(int qty, engine::GameObject* spawnLocation) { life_.SpawnStar(qty, spawnLocation); }
    void SpawnHearts(int count, engine::Vec2 screen) { life_.SpawnHearts(count, screen); }
    void RayCaster() { life_.TapWorld(); }
    std::string IslandToOpen() const { return life_.IslandToOpen(); }
    bool WorldTookTap() const { return life_.WorldTookTap(); }

    // Panels and travel (PanelsAndTravel), each panel behind the fade.
    void LoadIsland() { travel_.LoadIsland(); }
    engine::Routine Transit(std::function<void()> onFadeOutEnd) { return travel_.Transit(std::move(onFadeOutEnd)); }
    void EnterShop() { travel_.EnterShop(); }
    void SetActiveShop() { travel_.SetActiveShop(); }
    void ExitShop() { travel_.ExitShop(); }
    void SetUnActiveShop() { travel_.SetUnActiveShop(); }
    void OpenFish() { travel_.OpenFish(); }
    void OpenFishingTutorial() { travel_.OpenFishingTutorial(); }
    void OpenFishTutorial() { travel_.OpenFishTutorial(); }
    void ExitFishingTutorial() { travel_.ExitFishingTutorial(); }
    void CloseFishTutorial() { travel_.CloseFishTutorial(); }
    void Fishing() { travel_.Fishing(); }
    void CloseFishing() { travel_.CloseFishing(); }
    void ExitFishing() { travel_.ExitFishing(); }
    void OpenDiary() { travel_.OpenDiary(); }
    void ActiveDiary() { travel_.ActiveDiary(); }
    void CloseDiary() { travel_.CloseDiary(); }
    void InActiveDiary() { travel_.InActiveDiary(); }
    void OpenMap() { travel_.OpenMap(); }
    void ActiveMap() { travel_.ActiveMap(); }
    void CloseMap() { travel_.CloseMap(); }
    void InActiveMap() { travel_.InActiveMap(); }
    void EnterCashShop() { travel_.EnterCashShop(); }
    void OpenCashShop() { travel_.OpenCashShop(); }
    void ExitCashShop() { travel_.ExitCashShop(); }
    void CloseCashShop() { travel_.CloseCashShop(); }
    // Esc or the phone's back key: close the panel on top, as its close button would.
    void Back() { travel_.Back(); }
    bool IslandScreenFree() const { return travel_.IslandScreenFree(); }
    bool CloudsShown() const { return travel_.CloudsShown(); }
    void WhenIslandScreenFree(std::function<void()> action) { travel_.WhenIslandScreenFree(std::move(action)); }
    void ShowWhenIslandScreenFree(engine::Ref<engine::GameObject> popUp) { travel_.ShowWhenIslandScreenFree(popUp); }
    // True from LoadIsland until the new island is on screen.
    bool Switching() const { return travel_.Switching(); }

    void DeletePlayerPref();

    // The diary's awards: the entries the last quest test found, one pop-up at a time.
    void CollectDiary();
    engine::Routine GetDiary();

    void OnCreate() override;
    void OnFirstRun() override;
    void OnFrame() override;
    void OnNotice(engine::Notice notice) override;
    void OnDestroyed() override;

    static void Describe(engine::ClassBuilder<GameManager>& c);

private:
    // The record is SaveManager's; saving it and the progress report go through here.
    class RecordKeeper final : public IslandProgress::Keeper {
    public:
        SaveManager::Data& Record() override;
        void Save() override;
        void ReportProgress(int rating, int level) override;
    };
    // Progress shown on this screen's counters and level-up pop-up.
    class ProgressScreen final : public IslandProgress::Counters {
    public:
        explicit ProgressScreen(GameManager& gm) : gm_(gm) {}
        void ShowHappiness(int shown) override;
        void ShowRating(int points, int needed, int level) override;
        void LevelGained(int level, bool first) override;

    private:
        GameManager& gm_;
    };
    // The scene's screen, catalogues and managers, as this object's fields name them.
    class Parts final : public SceneParts {
    public:
        explicit Parts(GameManager& gm) : gm_(gm) {}
        const MainScreen& Screen() const override { return gm_.ui; }
        const engine::Ref<engine::Label>& LevelLabel() const override { return gm_.islandRating.islandLevelTMP; }
        const StructureData* Structures() const override;
        const EventData* Events() const override;
        const FishData* Fish() const override;
        DiaryData* Diary() const override;
        game::Fishing* FishingStage() const override;
        AudioManager* Audio() const override;
        AdsController* Ads() const override;
        NotificationManager* Notifications() const override;
        const std::vector<engine::Ref<IslandButton>>& IslandButtons() const override { return gm_.islandButtons; }

    private:
        GameManager& gm_;
    };

    RecordKeeper record_;
    ProgressScreen progressScreen_{*this};
    Parts parts_{*this};
    IslandProgress progress_{record_, progressScreen_, islandRating.RatingRequirement};
    PanelsAndTravel travel_{*this, record_, life_};
    IslandLife life_{*this, record_, progress_, travel_};
    GameServices services_{record_, progress_, travel_, life_, parts_};
};

}  // namespace game
