/*
 * Turns a failed purchase into a pop-up naming the missing amount. Tell finds the component on the
 * screen's pop-up and computes the shortfall, Open writes the text and lays out the buttons before
 * the object is shown, and ToShop hides it and goes on to the in-app shop.
 */
#include "game/core/ShortOfHappiness.h"

#include <algorithm>
#include <cstdint>

#include "game/core/MainScreen.h"
#include "engine/core/Codecs.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Show.h"
#include "game/save/SaveManager.h"
#include "game/services/CashShop.h"
#include "game/text/Placeholder.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void ShortOfHappiness::Describe(ClassBuilder<ShortOfHappiness>& c) {
    c.Field("needText", &ShortOfHappiness::needText);
    c.Field("shopButton", &ShortOfHappiness::shopButton);
    c.Field("okButton", &ShortOfHappiness::okButton);
    c.Field("pairedX", &ShortOfHappiness::pairedX);
    c.Field("need", &ShortOfHappiness::need);
    c.Operation("ToShop", &ShortOfHappiness::ToShop);
}
TINY_CLASS(ShortOfHappiness);

void ShortOfHappiness::Tell(int price, int happiness, const MainScreen& screen, Travel& travel) {
    GameObject* popUp = screen.shortOfHappiness.Get();
    auto* self = popUp ? popUp->GetComponent<ShortOfHappiness>() : nullptr;
    if (!self) {
        travel.EnterCashShop();
        return;
    }
    // Subtracted in 64 bits, since a negative balance could overflow an int. A price of 500 with
    // 380 in hand gives 120; the clamp keeps the number at 1 or more.
    int64_t missing = static_cast<int64_t>(price) - happiness;
    self->Open(static_cast<int>(std::clamp<int64_t>(missing, 1, INT32_MAX)));
}

void ShortOfHappiness::Open(int missing) {
    const std::string text = Placeholder::Put(need.Get(), "n", Readout::Number(missing));
    if (Label* label = needText.Get()) label->SetText(text);
    // Offered only where something can be bought: on the desktop the store never answers.
    bool sells = CashShop::IsInitialized();
    Show(shopButton, sells);
    // Only x changes: pairedX beside the shop button, 0 when the button stands alone.
    if (GameObject* ok = okButton.Get())
        if (auto* rect = ok->GetComponent<RectTransform>())
            rect->SetAnchoredPosition({sells ? pairedX : 0.0f, rect->AnchoredPosition().y});
    gameObject()->SetActive(true);
}

void ShortOfHappiness::ToShop() {
    gameObject()->SetActive(false);
    if (uses_) uses_.Get<Travel>().EnterCashShop();
}

}  // namespace game
