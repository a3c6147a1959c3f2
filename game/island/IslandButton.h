#pragma once
// One island on the map: shown from its level on; a tap travels to an owned island, or opens
// the price pop-up of one not owned yet, whose buy button pays and travels there.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Label.h"
#include "game/core/GameServices.h"

namespace game {

class IslandButton : public engine::Behaviour {
public:
    std::string islandName;     // the island's scene, also its record's key
    int ratingRequirement = 0;  // the player level from which it shows
    engine::Ref<engine::Label> priceTMP;
    bool Bought = false;
    bool expanded = false;
    // stands in the island's place on the map while its level is not reached
    engine::Ref<engine::GameObject> hint;
    // the price shown by an island not owned yet, before any tap
    engine::Ref<engine::GameObject> priceTag;
    // labels that repeat the price (the tag, the locked island's): written from priceTMP
    std::vector<engine::Ref<engine::Label>> priceTags;

    void CheckActive();
    void Clicked();
    void BuyIsland();

    void OnShow() override { CheckActive(); }
    void OnFrame() override;

    static void Describe(engine::ClassBuilder<IslandButton>& c);

private:
    // The record that says what is owned and reached, progress for the price, travel to it,
    // and the screen that says what is missing.
    Uses<SavedRecord, IslandProgress, Travel, SceneParts> uses_;
};

// The price in a label's text: plain decimal digits, else nothing.
std::optional<int> PriceOf(const engine::Label* label);

}  // namespace game
