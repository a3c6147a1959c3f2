#pragma once
// The hub of the game, on the main scene "GameManager": start-up from the save record, the
// tap on the world, the away rule, the island switch behind the clouds, the fade that every
// panel change goes through, and the panel operations. Happiness, rating and level are kept by
// IslandProgress; the operations of that name here forward to it for the scenes that call them.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/audio/AudioManager.h"
#include "game/core/IslandProgress.h"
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
    enum class Location { GreenIsle, PirateIsle, BeachIsle, MushroomIsle, AutumnIsle, RockIsle, MetropolisIsle, HeartIsle, ForestIsle };

    // The screen: every panel, pop-up, label and template the game's parts reach.
    struct UI {
        engine::Ref<engine::Canvas> canvas;
        engine::Ref<engine::GameObject> shopPage;
        engine::Ref<engine::Image> fadeObject;
        engine::TemplateRef happinessPopUp;
        engine::TemplateRef buildIcon;
        engine::Ref<engine::GameObject> FoodObject;
        engine::Ref<engine::Label> foodTMP;
        engine::Ref<engine::Label> happinessTMP;
        engine::Ref<engine::Label> happinessTMP2;
        engine::Ref<engine::GameObject> heartTarget;
        engine::Ref<engine::GameObject> homePageUI;
        engine::Ref<engine::GameObject> backToShopBtn;
        engine::Ref<engine::GameObject> confirmationPopUp;
        engine::TemplateRef heart;
        engine::TemplateRef _star;
        engine::TemplateRef contruction;
        engine::Ref<engine::GameObject> newFluffyPopUp;
        engine::Ref<engine::Label> newFluffyQty;
        engine::Ref<engine::GameObject> fluffyLeftPopUp;
        engine::Ref<engine::Label> lessFluffyQty;
        engine::Ref<engine::GameObject> diaryPopUp;
        engine::Ref<engine::GameObject> eventLogBook;  // the diary panel
        engine::Ref<engine::GameObject> CashShop;
        engine::Ref<engine::GameObject> fireWorks;
        engine::Ref<engine::GameObject> Map;
        engine::Ref<engine::GameObject> clouds;
        engine::TemplateRef eventPopUp;
        engine::Ref<engine::GameObject> eventImagePop;
        engine::Ref<engine::Image> eventImage;
        engine::Ref<engine::GameObject> happinessQtyObj;
        engine::Ref<engine::Label> eventText;
        engine::Ref<engine::Label> eventQtyText;
        engine::Ref<engine::GameObject> Tutorial;
        engine::Ref<engine::GameObject> mapTutorial;
        engine::Ref<engine::GameObject> upgradeTutorial;
        engine::Ref<engine::GameObject> requirementLocked;
        engine::Ref<engine::GameObject> IslandLevelUP;
        engine::Ref<engine::Label> nextLvl;
        engine::Ref<engine::GameObject> islandLevelUpTutorial;
        engine::Ref<engine::GameObject> fishingStage;
        engine::Ref<engine::GameObject> fishingButton;
        engine::Ref<engine::GameObject> fishingTutorial;
        engine::Ref<engine::GameObject> fishingPopUpTutorial;
        engine::Ref<engine::Label> baitQTYTmp2;
        engine::Ref<engine::GameObject> fishingUpdateTutorial;
        engine::Ref<engine::GameObject> shortOfHappiness;
        engine::Ref<engine::GameObject> welcomeBack;

        static void Describe(engine::RecordBuilder<UI>& r);
    };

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
    static constexpr float kTapRadius = 0.2f;
    static constexpr double kAwayMinutes = 5.0;
    static constexpr float kStarDelay = 0.5f;
    static constexpr int kHeartValue = 5;

    // Scene flow.
    void LoadIsland();
    engine::Routine LoadScene();
    engine::Routine Transit(std::function<void()> onFadeOutEnd);
    void RayCaster();
    // The island that start-up opens: the last record naming a known island scene.
    std::string IslandToOpen() const;

    // Happiness, rating and level, kept in the save record and shown on this screen's counters.
    IslandProgress& Progress() { return progress_; }
    // The scenes' names for what Progress() does.
    void AddHappiness(int amount) { progress_.AddHappiness(amount); }
    void Give10000() { AddHappiness(10000); }
    void AddRating() { progress_.AddRating(); }
    void UpdateRating() { progress_.UpdateRating(); }
    // Stars fly from a world object's place on the screen to the level counter. Each point
    // is in the record from the moment the star exists; the counters catch up as they land.
    void SpawnStar(int qty, engine::GameObject* spawnLocation);
    // Hearts fly from a screen point to the happiness counter, each worth kHeartValue, which
    // is in the record at once; the counter shows it as the heart lands.
    void SpawnHearts(int count, engine::Vec2 screen);
    // A flyer reached its counter, or went without reaching it: what it carried is shown.
    void HeartLanded(int amount) { progress_.HappinessLanded(amount); }
    void StarLanded(bool credited) { progress_.StarLanded(credited); }

    // Panels, each behind the fade.
    void EnterShop();
    void SetActiveShop();
    void ExitShop();
    void SetUnActiveShop();
    void OpenFish();
    void OpenFishingTutorial();
    void OpenFishTutorial();
    void ExitFishingTutorial();
    void CloseFishTutorial();
    void Fishing();
    void CloseFishing();
    void ExitFishing();
    void OpenDiary();
    void ActiveDiary();
    void CloseDiary();
    void InActiveDiary();
    void OpenMap();
    void ActiveMap();
    void CloseMap();
    void InActiveMap();
    void EnterCashShop();
    void OpenCashShop();
    void ExitCashShop();
    void CloseCashShop();
    void DeletePlayerPref();

    // The diary's awards: the entries the last quest test found, one pop-up at a time.
    void CollectDiary();
    engine::Routine GetDiary();

    // Esc or the phone's back key: close the panel on top, as its close button would.
    void Back();

    // The island is on screen with nothing over it: no panel, no build mode, no fade, no clouds.
    bool IslandScreenFree() const;
    // The clouds of a start or a trip are on screen, parting or not.
    bool CloudsShown() const;
    // For what opens on its own (a level-up, new fluffies, a prompt, an award): runs the action
    // once the player is back on the island screen, at once if they are there now.
    void WhenIslandScreenFree(std::function<void()> action);
    void ShowWhenIslandScreenFree(engine::Ref<engine::GameObject> popUp);

    void OnCreate() override;
    void OnFirstRun() override;
    void OnFrame() override;
    void OnNotice(engine::Notice notice) override;
    void OnDestroyed() override;

    static void Describe(engine::ClassBuilder<GameManager>& c);

    // This frame's tap landed on something of the world (a pop-up, an event, a build icon).
    bool WorldTookTap() const { return worldTapFrame_ == engine::Time::FrameCount() && worldTapFrame_ != 0; }
    // True from LoadIsland until the new island is on screen.
    bool Switching() const { return switching_; }

private:
    void StartTransit(void (GameManager::*action)());
    engine::Routine WaitForIslandScreen(std::function<void()> action);
    engine::Routine ShowAfterLevelUpPopUp(engine::Ref<engine::GameObject> popUp);
    engine::SceneLoadHandle loading_;
    bool switching_ = false;
    uint64_t worldTapFrame_ = 0;
    // Creates a heart or star under the canvas at a screen point.
    engine::GameObject* SpawnFlyer(const engine::TemplateRef& flyer, engine::Vec2 screen);
    // Progress kept in SaveManager's record and shown on this screen's counters and level-up pop-up.
    class ProgressScreen final : public IslandProgress::Keeper, public IslandProgress::Counters {
    public:
        explicit ProgressScreen(GameManager& gm) : gm_(gm) {}
        SaveManager::Data& Record() override;
        void Save() override;
        void ReportProgress(int rating, int level) override;
        void ShowHappiness(int shown) override;
        void ShowRating(int points, int needed, int level) override;
        void LevelGained(int level, bool first) override;

    private:
        GameManager& gm_;
    };
    ProgressScreen progressScreen_{*this};
    IslandProgress progress_{progressScreen_, progressScreen_, islandRating.RatingRequirement};
};

}  // namespace game

TINY_ENUM(game::GameManager::Location, {"GreenIsle", 0}, {"PirateIsle", 1}, {"BeachIsle", 2}, {"MushroomIsle", 3},
          {"AutumnIsle", 4}, {"RockIsle", 5}, {"MetropolisIsle", 6}, {"HeartIsle", 7}, {"ForestIsle", 8});
