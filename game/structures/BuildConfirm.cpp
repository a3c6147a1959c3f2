/*
 * Fills the panel that asks the player to confirm a building, showing what it would change before
 * anything is built. Fill() takes the chosen structure and slot from the ShopPage, so both must be
 * selected first, and compares them with the island's slots and the saved record. It only reads
 * game state and writes to the panel. Whether the slot already holds a structure decides between
 * the "build" and "replace" forms.
 */
#include "game/structures/BuildConfirm.h"

#include <vector>

#include "game/core/MainScreen.h"
#include "engine/core/Codecs.h"
#include "engine/ui/RectTransform.h"
#include "game/structures/ShopPage.h"
#include "game/structures/StructureData.h"
#include "game/core/Show.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"
#include "game/text/Placeholder.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void BuildConfirm::Describe(ClassBuilder<BuildConfirm>& c) {
    c.Field("title", &BuildConfirm::title);
    c.Field("body", &BuildConfirm::body);
    c.Field("price", &BuildConfirm::price);
    c.Field("food", &BuildConfirm::food);
    c.Field("newIcon", &BuildConfirm::newIcon);
    c.Field("oldIcon", &BuildConfirm::oldIcon);
    c.Field("arrow", &BuildConfirm::arrow);
    c.Field("pairedX", &BuildConfirm::pairedX);
    c.Field("buildTitle", &BuildConfirm::buildTitle);
    c.Field("replaceTitle", &BuildConfirm::replaceTitle);
    c.Field("goes", &BuildConfirm::goes);
    c.Field("fluffyMoves", &BuildConfirm::fluffyMoves);
    c.Field("fluffiesMove", &BuildConfirm::fluffiesMove);
    c.Field("foodShort", &BuildConfirm::foodShort);
    c.Field("emptySlot", &BuildConfirm::emptySlot);
}
TINY_CLASS(BuildConfirm);

void BuildConfirm::Fill() {
    if (!uses_) return;
    IslandController* island = uses_.Get<IslandOnScreen>().Island();
    const SceneParts& parts = uses_.Get<SceneParts>();
    auto* shop = parts.Screen().shopPage ? parts.Screen().shopPage->GetComponent<ShopPage>() : nullptr;
    const StructureData* catalogue = parts.Structures();
    if (!shop || !island || !catalogue) return;
    // Null for a number outside the catalogue. For the slot's current structure that means nothing
    // stands there, which is how old comes to be null below.
    auto record = [catalogue](int n) -> const StructureData::Data* {
        if (n < 0 || n >= static_cast<int>(catalogue->structureData.size())) return nullptr;
        return &catalogue->structureData[static_cast<size_t>(n)];
    };
    const StructureData::Data* built = record(shop->selectedStructure);
    const int p = shop->selectedSlot;
    if (!built || p < 0 || p >= static_cast<int>(island->islandSlots.size())) return;
    const StructureData::Data* old = record(island->islandSlots[static_cast<size_t>(p)].structureNum);
    const std::string name = built->_name.Get();

    // Names the structure that goes when replacing, but the new one when the slot is free.
    SetLabel(title, Placeholder::Put(old ? replaceTitle.Get() : buildTitle.Get(), "name", old ? old->_name.Get() : name));
    if (Image* icon = newIcon.Get()) {
        icon->sprite = built->_icon;
        // Moves the new icon aside to make room for the old one, or centres it at x 0 when alone;
        // y is kept.
        if (auto* rect = icon->gameObject()->GetComponent<RectTransform>())
            rect->SetAnchoredPosition({old ? pairedX : 0.0f, rect->AnchoredPosition().y});
    }
    if (Image* icon = oldIcon.Get()) {
        if (old) icon->sprite = old->_icon;
        icon->gameObject()->SetActive(old != nullptr);
    }
    Show(arrow, old != nullptr);
    SetLabel(price, Readout::Number(built->price));

    // What Build() does to the slot's fluffies: every one standing there finds another place.
    const SaveManager::IslandSave* saved = SaveManager::GetIsland(uses_.Get<SavedRecord>().Record(), island->SceneName());
    // Stays 0 when the island has no saved record.
    int moving = 0;
    if (saved)
        for (const auto& f : saved->activeFluffies)
            if (f.slotNum == p) ++moving;
    const int foodNow = island->totalFood;
    // The old structure's food goes and the new one's comes: 20 now, less 5, plus 8, gives 23.
    const int foodAfter = foodNow - (old ? old->food : 0) + built->food;
    SetLabel(food, Readout::Number(foodNow) + " \u2192 " + Readout::Number(foodAfter));

    // At least one line applies in each case: a replacement, fluffies that move, or an empty slot.
    std::vector<std::string> lines;
    if (old) lines.push_back(Placeholder::Put(Placeholder::Put(goes.Get(), "old", old->_name.Get()), "name", name));
    if (moving == 1) lines.push_back(fluffyMoves.Get());
    if (moving > 1) lines.push_back(fluffiesMove.Get());
    if (!old && moving == 0) lines.push_back(emptySlot.Get());
    // Food equal to the count is enough: 23 food gives no warning for 23 fluffies, but does for
    // 24.
    if (saved && foodAfter < saved->fluffyCount) lines.push_back(foodShort.Get());
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    SetLabel(body, text);
}

}  // namespace game
