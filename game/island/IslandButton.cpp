#include "game/island/IslandButton.h"

#include <algorithm>
#include <charconv>

#include "engine/anim/Animator.h"
#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/IslandProgress.h"
#include "game/core/ShortOfHappiness.h"
#include "game/core/Show.h"
#include "game/save/SaveManager.h"

namespace game {
using namespace engine;

void IslandButton::Describe(ClassBuilder<IslandButton>& c) {
    c.Field("islandName", &IslandButton::islandName);
    c.Field("ratingRequirement", &IslandButton::ratingRequirement);
    c.Field("priceTMP", &IslandButton::priceTMP);
    c.Field("Bought", &IslandButton::Bought);
    c.Field("expanded", &IslandButton::expanded);
    c.Field("hint", &IslandButton::hint);
    c.Field("priceTag", &IslandButton::priceTag);
    c.Field("priceTags", &IslandButton::priceTags);
    c.Operation("CheckActive", &IslandButton::CheckActive);
    c.Operation("Clicked", &IslandButton::Clicked);
    c.Operation("BuyIsland", &IslandButton::BuyIsland);
}
TINY_CLASS(IslandButton);

// The whole text has to be one number: "250" gives 250, while an empty text, "1,000", "-5" or a
// number too large for an int gives nothing.
std::optional<int> PriceOf(const Label* label) {
    if (!label) return std::nullopt;
    const std::string& t = label->text;
    int value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || value < 0) return std::nullopt;
    return value;
}

namespace {

void Play(GameObject* o, const std::string& state) {
    if (auto* animator = o->GetComponent<Animator>()) animator->Play(state);
}

}  // namespace

void IslandButton::CheckActive() {
    if (!uses_) return;
    SaveManager::Data& d = uses_.Get<SavedRecord>().Record();
    bool reached = d.islandLevel >= ratingRequirement;
    gameObject()->SetActive(reached);
    if (GameObject* h = hint.Get()) h->SetActive(!reached);
    Bought = SaveManager::GetIsland(d, islandName) != nullptr;
    if (GameObject* tag = priceTag.Get()) tag->SetActive(!Bought);
    const std::string price = priceTMP ? priceTMP->text : "";
    for (const Ref<Label>& label : priceTags)
        if (Label* l = label.Get()) l->text = price;
}

void IslandButton::Clicked() {
    if (!uses_) return;
    if (Bought) {
        uses_.Get<Travel>().TravelTo(islandName);
        return;
    }
    Play(gameObject(), "ExpandIslandPopUp");
    expanded = true;
    Show(priceTag, false);  // the pop-up says the price now
    // The open price pop-up is drawn above the neighbouring islands.
    gameObject()->SetAsLastSibling();
}

void IslandButton::OnFrame() {
    // Any tap closes the open price pop-up, wherever it lands; one on the buy button still buys.
    if (expanded && Input::PointerBegan()) {
        Play(gameObject(), "ExpandIslandPopAway");
        expanded = false;
        Show(priceTag, !Bought);
    }
}

void IslandButton::BuyIsland() {
    if (!uses_) return;
    Travel& travel = uses_.Get<Travel>();
    SaveManager::Data& d = uses_.Get<SavedRecord>().Record();
    // Already on the way (a second tap on Buy): the island is paid for once.
    if (travel.Switching()) return;
    std::optional<int> price = PriceOf(priceTMP.Get());
    if (!price) {
        Log::Error("{}: the island's price label does not hold a price", gameObject()->Path());
        return;
    }
    if (d.happiness < *price) {
        ShortOfHappiness::Tell(*price, d.happiness, uses_.Get<SceneParts>().Screen(), travel);
        return;
    }
    // The island is owned from the payment on: its record is in the same save as the price,
    // so a game ended before the island first loads keeps what was paid for.
    SaveManager::OwnIsland(d, islandName);
    uses_.Get<IslandProgress>().AddHappiness(-*price);
    travel.TravelTo(islandName);
}

}  // namespace game
