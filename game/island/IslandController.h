#pragma once
// The controller of one island scene: binds the scene to its save record, rebuilds the
// structures and upgrades, runs the population reset when it is due, places the fluffies
// with their happiness pop-ups, shows the food, and paces the fishing button.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Label.h"
#include "engine/runtime/Routine.h"
#include "game/core/GameServices.h"
#include "game/core/IslandLocation.h"
#include "game/core/MainScreen.h"
#include "game/events/EventData.h"
#include "game/structures/StructureData.h"

namespace game {

class IslandController : public engine::Behaviour {
public:
    struct IslandUpgrade {
        engine::Ref<engine::GameObject> _upgradeStructure;
        int cost = 0;
        int rating = 0;
        engine::Ref<engine::GameObject> buyObject;
        // shown while the upgrade is next but not yet offered, with the time left
        engine::Ref<engine::GameObject> waitObject;
        engine::Ref<engine::Label> waitTime;
        // the words of the line a tap on the timer opens
        engine::Ref<engine::Label> waitNoteText;
        static void Describe(engine::RecordBuilder<IslandUpgrade>& r);
    };
    struct IslandSlot {
        int structureNum = -1;
        engine::Ref<engine::GameObject> _structure;
        engine::Ref<engine::GameObject> structureTransform;
        static void Describe(engine::RecordBuilder<IslandSlot>& r);
    };
    struct Spawn {
        engine::Ref<engine::GameObject> spawnedObject;
        engine::Ref<engine::GameObject> spawnTransform;
        static void Describe(engine::RecordBuilder<Spawn>& r);
    };
    struct EventPopUp {
        engine::TemplateRef eventObject;
        int percentage = 0;
        bool initialSpawnOnly = false;
        static void Describe(engine::RecordBuilder<EventPopUp>& r);
    };

    static inline IslandController* instance = nullptr;

    IslandLocation location = IslandLocation::GreenIsle;
    std::vector<IslandUpgrade> islandUpgrades;
    std::vector<engine::Ref<engine::GameObject>> islandFluffies;
    std::vector<engine::TemplateRef> emptySlotFluffies;
    std::vector<IslandSlot> islandSlots;
    int totalFood = 0;
    int eventSpawnSeconds = 30;
    std::vector<engine::Ref<engine::GameObject>> activeFluffy;
    std::vector<engine::Ref<engine::GameObject>> happinessPopUps;
    std::vector<EventPopUp> events;
    std::vector<int> eventPop;
    std::vector<Spawn> spawnsAvailable;
    std::vector<Spawn> spawns;
    float fishingTimer = 0;
    int fishCaught = 0;
    float timer = 0;

    void SetupIsland();
    void LoadIsland();
    void RandomFluffy(int fluffyCount, bool happinessPopUp);
    void LoadFluffy();
    void DisplayFood();
    // One event spawn attempt: at the population reset (firstSpawn) or by the frame's pacing.
    void RandomEvent(bool firstSpawn);
    void SpawnEvent();
    // Puts the record's saved events back at their spawn points.
    void RestoreEvents();
    // Moves the happiness pop-ups apart so that none covers another or an event's bubble;
    // one with no room near its fluffy waits unseen. Runs each frame the pop-ups or the
    // event bubbles have changed.
    void LayOutPopUps();
    // The upgrade tutorial, once the screen is free of the set-up's pop-ups.
    engine::Routine SpawnUpgradeTutorial();

    // The scene this controller belongs to: the island's key in the save record.
    std::string SceneName() const;

    void OnCreate() override;
    // Tests the diary quests against the island as it has been set up.
    void OnFirstRun() override;
    void OnFrame() override;
    void OnDestroyed() override;

    static void Describe(engine::ClassBuilder<IslandController>& c);

    // The next island set-up keeps the population as it is, even when a reset is due: the
    // fluffies of this moment have just arrived (a restart of the tutorial after building
    // brought them before "Well done" reloads the game).
    static void KeepPopulationAtNextSetUp() { keepPopulation_ = true; }

private:
    static inline bool keepPopulation_ = false;
    // The fluffy object of a place, or nullptr (logged once) when the place names nothing.
    engine::GameObject* FluffyAt(int slotNum, int structureNum, int fluffyNum);
    int FoodOfSlots() const;
    // The player's record and this island's part of it; null without the main scene.
    SaveManager::Data* Saved() const;
    SaveManager::IslandSave* OwnRecord() const;
    void Save() const;
    const StructureData::Data* Catalogue(int structureNum) const;
    const EventData::Data* EventOf(const engine::TemplateRef& eventObject) const;

    // What the last layout saw: pop-ups (collected ones fading out keep their room) and
    // event bubbles.
    std::vector<engine::Ref<engine::GameObject>> laidOut_;
    std::vector<engine::Ref<engine::GameObject>> eventBubbles_;
    // The record it sets up from, the pop-ups' way onto a free screen and the hold on it,
    // where it tells which island is on screen, and the scene's screen and catalogues.
    Uses<SavedRecord, Travel, IslandOnScreen, SceneParts> uses_;
};

}  // namespace game
