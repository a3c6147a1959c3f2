#pragma once
// The card that asks before building in a slot: what is built, what it replaces (taken
// down with no refund), what the fluffies standing there will do, the food before and
// after, and the price. Filled each time it is shown, from the shop's choice and the slot.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/text/StringT.h"
#include "game/core/GameServices.h"

namespace game {

class BuildConfirm : public engine::Behaviour {
public:
    engine::Ref<engine::Label> title;
    engine::Ref<engine::Label> body;
    engine::Ref<engine::Label> price;
    engine::Ref<engine::Label> food;      // "8 → 7": the island's food now and after
    engine::Ref<engine::Image> newIcon;
    engine::Ref<engine::Image> oldIcon;   // shown with the arrow only over a structure
    engine::Ref<engine::GameObject> arrow;
    float pairedX = 190;    // the new icon's place beside the old one; alone it stands in the middle
    StringT buildTitle;     // "Build {name} here?"
    StringT replaceTitle;   // "Replace {name}?"
    StringT goes;           // "{old} is taken down for {name}, with no refund."
    StringT fluffyMoves;    // one fluffy stands in the slot
    StringT fluffiesMove;   // several do
    StringT foodShort;      // the island will feed fewer fluffies than live there
    StringT emptySlot;      // nothing stands in the slot and nobody moves

    // Reads the shop's structure and slot and fills the card.
    void Fill();
    void OnShow() override { Fill(); }

    static void Describe(engine::ClassBuilder<BuildConfirm>& c);
private:
    // The record of the slot's fluffies, the island built on, the shop's choice and the catalogue.
    Uses<SavedRecord, IslandOnScreen, SceneParts> uses_;
};

}  // namespace game
