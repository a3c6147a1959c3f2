#pragma once
// The offer of an island's next upgrade: a card on the island that pops in when the player
// taps the island and folds away after four quiet seconds; its button buys the upgrade.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/ui/Label.h"
#include "game/core/GameServices.h"

namespace game {

class UpgradeButton : public engine::Behaviour {
public:
    float timer = 0;
    bool Expanded = false;
    engine::Ref<engine::Label> price;   // the cost, written by the island's offer, read back here
    engine::Ref<engine::Label> rating;  // the stars it gives

    void BuyUpgrade();
    void Reset();
    void SetInActive();

    void OnFrame() override;

    static void Describe(engine::ClassBuilder<UpgradeButton>& c);
private:
    // The record it sells from, progress for the price, the island it upgrades and whether the
    // world took a tap; the screen and travel that say what is missing.
    Uses<SavedRecord, IslandProgress, Travel, IslandOnScreen, SceneParts> uses_;
};

}  // namespace game
