#pragma once
// What the game's components ask of the main scene, as a few narrow services: the save record
// and its saving, progress (happiness, rating, level), panels and travel, the island on screen
// and the main scene's parts (its screen, catalogues and managers). The main scene's
// GameManager provides them while it lives; a component names the ones it uses in its header
// (`Uses<...>`) and takes them from there at its first call, keeping them while that main scene
// lives. Nothing else reaches the manager, so a test hands a component stand-ins by providing
// its own services (while they live, components find those).
//
//   class ShopPage : public engine::Behaviour {
//       ...
//   private:
//       Uses<SavedRecord, IslandProgress, Travel> uses_;
//   };
//   // in ShopPage.cpp
//   if (!uses_) return;                         // no main scene: nothing to charge
//   uses_.Get<IslandProgress>().AddHappiness(-price);
//   uses_.Get<Travel>().ExitShop();
//
//   // in a test
//   GameServices services{record, progress, travel, island, parts};
//   GameServices::Provided provide(services);   // while it lives, components find these
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Label.h"
#include "engine/core/Math.h"
#include "game/core/IslandLocation.h"
#include "game/save/SaveManager.h"

namespace game {

class IslandProgress;
class IslandController;
class IslandButton;
class StructureData;
class EventData;
class FishData;
class DiaryData;
class Fishing;
class AudioManager;
class AdsController;
class NotificationManager;
struct MainScreen;

// The player's record and its saving.
class SavedRecord {
public:
    virtual ~SavedRecord() = default;
    virtual SaveManager::Data& Record() = 0;
    // Saved at the frame's end, once however many parts asked (SaveManager::SaveGame).
    virtual void Save() = 0;
};

// The panels and the trips between islands: every panel change goes behind the fade.
class Travel {
public:
    virtual ~Travel() = default;
    virtual void EnterShop() = 0;
    virtual void ExitShop() = 0;
    virtual void EnterCashShop() = 0;
    virtual void OpenDiary() = 0;
    virtual void ExitFishing() = 0;
    // The diary's awards the last quest test found, shown one pop-up at a time.
    virtual void CollectDiary() = 0;
    // Behind the clouds to the island of that scene; one trip at a time.
    virtual void TravelTo(const std::string& islandScene) = 0;
    // True from the start of a trip until the new island is on screen.
    virtual bool Switching() const = 0;
    // The island is on screen with nothing over it: no panel, no build mode, no fade, no clouds.
    virtual bool IslandScreenFree() const = 0;
    virtual bool CloudsShown() const = 0;
    // Runs the action once the island screen is free, at once if it is free now.
    virtual void WhenIslandScreenFree(std::function<void()> action) = 0;
    virtual void ShowWhenIslandScreenFree(engine::Ref<engine::GameObject> popUp) = 0;
    // A pop-up of the island's own (new fluffies, the welcome-back card, a dialogue) holds the
    // island: no other pop-up opens on its own over it until it lets go.
    virtual void HoldIsland(bool hold) = 0;
    virtual bool IslandHeld() const = 0;
    // Fishing is open: the bait timer and the island's fishing button wait meanwhile.
    virtual void SetFishingOpen(bool open) = 0;
    virtual bool FishingOpen() const = 0;
};

// The island on screen and what flies off it.
class IslandOnScreen {
public:
    virtual ~IslandOnScreen() = default;
    // The island scene's controller; null while none is on screen (a trip, a test without one).
    virtual IslandController* Island() const = 0;
    virtual const std::string& CurrentIsland() const = 0;
    virtual IslandLocation Location() const = 0;
    // The island set-up says which island it is and how many hours its resets take.
    virtual void IslandArrived(const std::string& sceneName, IslandLocation location, float resetHours) = 0;
    // What one happiness pop-up gives when collected.
    virtual int HappinessPerPopUp() const = 0;
    // Hearts fly from a screen point to the happiness counter; stars from a world object to
    // the level counter. What they carry is in the record at once.
    virtual void SpawnHearts(int count, engine::Vec2 screen) = 0;
    virtual void SpawnStar(int qty, engine::GameObject* spawnLocation) = 0;
    // This frame's tap landed on something of the world (a pop-up, an event, a build icon).
    virtual bool WorldTookTap() const = 0;
};

// The main scene's screen, catalogues and managers; each may be missing in a small scene.
class SceneParts {
public:
    virtual ~SceneParts() = default;
    virtual const MainScreen& Screen() const = 0;
    // The level counter (the rating display's label).
    virtual const engine::Ref<engine::Label>& LevelLabel() const = 0;
    virtual const StructureData* Structures() const = 0;
    virtual const EventData* Events() const = 0;
    virtual const FishData* Fish() const = 0;
    // Its entries' "collected" marks change as the diary is earned.
    virtual DiaryData* Diary() const = 0;
    virtual Fishing* FishingStage() const = 0;
    virtual AudioManager* Audio() const = 0;
    virtual AdsController* Ads() const = 0;
    virtual NotificationManager* Notifications() const = 0;
    virtual const std::vector<engine::Ref<IslandButton>>& IslandButtons() const = 0;
};

class GameServices {
public:
    GameServices(SavedRecord& record, IslandProgress& progress, Travel& travel, IslandOnScreen& island,
                 SceneParts& parts)
        : record_(record), progress_(progress), travel_(travel), island_(island), parts_(parts) {}

    // The services on offer, or null before the main scene is created and after it goes.
    static const GameServices* Current() { return current_; }
    static void Provide(const GameServices* services) { current_ = services; }
    static void Withdraw(const GameServices* services) {
        if (current_ == services) current_ = nullptr;
    }
    // Provides services for as long as it lives (a test's stand-ins).
    class Provided {
    public:
        explicit Provided(const GameServices& services) : services_(&services) { Provide(services_); }
        ~Provided() { Withdraw(services_); }
        Provided(const Provided&) = delete;
        Provided& operator=(const Provided&) = delete;

    private:
        const GameServices* services_;
    };

    template <class Service>
    Service& Get() const;

private:
    SavedRecord& record_;
    IslandProgress& progress_;
    Travel& travel_;
    IslandOnScreen& island_;
    SceneParts& parts_;
    static inline const GameServices* current_ = nullptr;
};

template <class Service>
Service& GameServices::Get() const {
    if constexpr (std::is_same_v<Service, SavedRecord>) return record_;
    else if constexpr (std::is_same_v<Service, IslandProgress>) return progress_;
    else if constexpr (std::is_same_v<Service, Travel>) return travel_;
    else if constexpr (std::is_same_v<Service, IslandOnScreen>) return island_;
    else {
        static_assert(std::is_same_v<Service, SceneParts>, "not a service of the main scene");
        return parts_;
    }
}

// The services one component uses, named in its header. Taken from those on offer at the
// first test or Get (on creation, or at a first call while the component is still hidden) and
// kept while the main scene that offered them lives: once it goes, the component finds none,
// and a new main scene's are taken afresh.
template <class... Service>
class Uses {
public:
    // False while no services are on offer.
    bool Take() const {
        const GameServices* offered = GameServices::Current();
        if (offered != from_) {
            from_ = offered;
            if (offered) services_ = std::tuple<Service*...>(&offered->Get<Service>()...);
        }
        return from_ != nullptr;
    }
    explicit operator bool() const { return Take(); }
    // Only after a true test: the main scene is there.
    template <class S>
    S& Get() const {
        Take();
        return *std::get<S*>(services_);
    }

private:
    mutable std::tuple<Service*...> services_{};
    mutable const GameServices* from_ = nullptr;
};

}  // namespace game
