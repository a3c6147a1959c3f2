#pragma once
// The badges over an owned island on the map: hearts to collect, an event standing there, an
// upgrade on offer. Read from the island's record every frame the map shows it; the visible
// badges sit side by side, centred over the island.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "game/core/GameServices.h"

namespace game {

class IslandBadges : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> hearts;
    engine::Ref<engine::GameObject> event;
    engine::Ref<engine::GameObject> upgrade;
    // the numbers on the badges: hearts to collect, events standing there
    engine::Ref<engine::Label> heartsCount;
    engine::Ref<engine::Label> eventCount;
    // how many upgrades the island has (its scene's list, which the map cannot open)
    int upgrades = 0;
    // from one badge's centre to the next
    float step = 90;

    // The upgrades of the island with this scene name, as its map button says; 0 if none does.
    int UpgradesOf(const std::string& islandName) const;

    void OnFrame() override { Refresh(); }
    void Refresh();

    static void Describe(engine::ClassBuilder<IslandBadges>& c);
private:
    // The record the badges read, the hearts a pop-up gives, the catalogue and the map's buttons.
    Uses<SavedRecord, IslandOnScreen, SceneParts> uses_;
};

}  // namespace game
