/*
 * Turns an island's saved reset and upgrade times into due moments and compares them with the now
 * the caller passes in. The answers about hearts, pop-ups and events first ask whether a reset is
 * due: if so they foretell its outcome, mostly from the food of the built structures, otherwise
 * they count what the record holds. Passing one now to several questions keeps their answers in
 * step.
 */
#include "game/island/IslandWaits.h"

#include <algorithm>

#include "game/structures/StructureData.h"
#include "game/core/SavedTime.h"

namespace game {
using namespace engine;

// Zero hours makes the due moment no later than now, so until one of these flags is set a reset is
// due at every set-up.
double IslandWaits::ResetHours(const SaveManager::Data& d) {
    return (d.mapTutorial || d.fishingTutorialPart02Completed) ? 2.0 : 0.0;
}

int IslandWaits::Food(const SaveManager::IslandSave& island, const StructureData* catalogue) {
    if (!catalogue) return 0;
    int food = 0;
    // The range check skips a slot holding -1, as an empty slot does, and a number the catalogue
    // doesn't know.
    for (int num : island.islandSlotStructure)
        if (num >= 0 && num < static_cast<int>(catalogue->structureData.size()))
            food += catalogue->structureData[static_cast<size_t>(num)].food;
    return food;
}

LocalMs IslandWaits::ResetDueAt(const SaveManager::IslandSave& island, const SaveManager::Data& d, LocalMs now) {
    return SavedTime::DueAt(island.lastResetOA, ResetHours(d), now);
}

LocalMs IslandWaits::UpgradeDueAt(const SaveManager::IslandSave& island, LocalMs now) {
    return SavedTime::DueAt(island.lastUpgradeOA, kUpgradeWaitHours, now);
}

bool IslandWaits::Hearts(const SaveManager::IslandSave& island, const SaveManager::Data& d, LocalMs now,
                         const StructureData* catalogue) {
    if (ResetDue(island, d, now)) return Food(island, catalogue) > 0;
    return std::any_of(island.activeFluffies.begin(), island.activeFluffies.end(),
                       [](const SaveManager::IslandSave::ActiveFluffy& f) { return !f.happinessCollected; });
}

int IslandWaits::PopUps(const SaveManager::IslandSave& island, const SaveManager::Data& d, LocalMs now,
                        const StructureData* catalogue) {
    if (ResetDueAt(island, d, now) <= now) {
        const int food = Food(island, catalogue);
        // With 3 fluffies and food for 5 this gives 4, the sure part of the growth; with 6
        // fluffies and food for 5 it gives 5. A negative count is taken as 0.
        return island.fluffyCount < food ? std::max(island.fluffyCount, 0) + 1 : food;
    }
    return static_cast<int>(std::count_if(island.activeFluffies.begin(), island.activeFluffies.end(),
                                          [](const SaveManager::IslandSave::ActiveFluffy& f) { return !f.happinessCollected; }));
}

int IslandWaits::Events(const SaveManager::IslandSave& island, const SaveManager::Data& d, LocalMs now) {
    if (ResetDueAt(island, d, now) <= now) return 0;
    return static_cast<int>(island.islandEvents.size());
}

bool IslandWaits::Event(const SaveManager::IslandSave& island, const SaveManager::Data& d, LocalMs now) {
    if (ResetDue(island, d, now)) return false;
    return !island.islandEvents.empty();
}

bool IslandWaits::ResetDue(const SaveManager::IslandSave& island, const SaveManager::Data& d, LocalMs now) {
    return ResetDueAt(island, d, now) <= now;
}

bool IslandWaits::Upgrade(const SaveManager::IslandSave& island, const SaveManager::Data& d, int upgrades, LocalMs now) {
    // The level doubles as the index of the next upgrade: with 3 upgrades, levels 0 to 2 can have
    // an offer and level 3 means all are bought.
    return d.tutorialPart2Completed && island.upgradeLevel >= 0 && island.upgradeLevel < upgrades &&
           UpgradeDueAt(island, now) <= now;
}

}  // namespace game
