#pragma once
// The island's waits, in one place: when a population reset comes due and when the next
// upgrade is offered. Read from the save record alone, so an island that is not loaded can be
// asked too (the map's badges, the welcome-back card, the timers on screen), and the island's
// set-up decides by the same functions. Never changes the record; a saved time ahead of now
// (the clock was set back) counts as now (game/core/SavedTime.h). What needs the island's food
// is handed the structure catalogue (none: no food).
#include "engine/runtime/Clock.h"
#include "game/save/SaveManager.h"

namespace game {

class StructureData;

class IslandWaits {
public:
    // A day between one upgrade and the offer of the next.
    static constexpr double kUpgradeWaitHours = 24.0;

    // The hours between population resets that the next island set-up will use.
    static double ResetHours(const SaveManager::Data& d);
    // The island's food: the food of every structure its record has built.
    static int Food(const SaveManager::IslandSave& island, const StructureData* catalogue);

    // When the island's next population reset comes due, and when its next upgrade is offered.
    static engine::LocalMs ResetDueAt(const SaveManager::IslandSave& island, const SaveManager::Data& d,
                                      engine::LocalMs now);
    static engine::LocalMs UpgradeDueAt(const SaveManager::IslandSave& island, engine::LocalMs now);
    // The island's next set-up runs a population reset.
    static bool ResetDue(const SaveManager::IslandSave& island, const SaveManager::Data& d, engine::LocalMs now);

    // What the player finds when the island opens next (a due reset runs then, also on the
    // island on screen, opened again from the map).
    // Hearts to collect: uncollected pop-ups, or once a reset is due, the fluffies its food brings.
    static bool Hearts(const SaveManager::IslandSave& island, const SaveManager::Data& d, engine::LocalMs now,
                       const StructureData* catalogue);
    // How many pop-ups wait: the uncollected ones, or once a reset is due, the fewest it brings
    // (the population grows by one or two up to the food, or falls to the food).
    static int PopUps(const SaveManager::IslandSave& island, const SaveManager::Data& d, engine::LocalMs now,
                      const StructureData* catalogue);
    // How many saved events stand there; a due reset drops them.
    static int Events(const SaveManager::IslandSave& island, const SaveManager::Data& d, engine::LocalMs now);
    // A saved event stands there; a due reset drops them.
    static bool Event(const SaveManager::IslandSave& island, const SaveManager::Data& d, engine::LocalMs now);
    // The next of the island's `upgrades` upgrades is offered, or will be when the island opens.
    static bool Upgrade(const SaveManager::IslandSave& island, const SaveManager::Data& d, int upgrades,
                        engine::LocalMs now);
};

}  // namespace game
