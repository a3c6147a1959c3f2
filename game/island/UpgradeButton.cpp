/*
 * Runs the card that sells one island upgrade. Each frame it turns taps into the opening or
 * closing animation and counts the quiet time after which the card folds away. A purchase checks
 * that this card is the island's next upgrade and that the player can pay, then takes the price,
 * shows the structure, moves the record on and saves. The Expanded flag links the two halves of
 * the animation: it decides which clip the next tap plays.
 */
#include "game/island/UpgradeButton.h"

#include "game/core/IslandProgress.h"
#include "engine/anim/Animator.h"
#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/ShortOfHappiness.h"
#include "game/island/IslandButton.h"
#include "game/island/IslandController.h"
#include "game/save/SaveManager.h"

namespace game {
using namespace engine;

void UpgradeButton::Describe(ClassBuilder<UpgradeButton>& c) {
    c.Field("price", &UpgradeButton::price);
    c.Field("rating", &UpgradeButton::rating);
    c.Operation("BuyUpgrade", &UpgradeButton::BuyUpgrade);
    c.Operation("Reset", &UpgradeButton::Reset);
    c.Operation("SetInActive", &UpgradeButton::SetInActive);
}
TINY_CLASS(UpgradeButton);

namespace {

Animator* AnimatorOf(GameObject* o) { return o->GetComponent<Animator>(); }

}  // namespace

void UpgradeButton::OnFrame() {
    Animator* animator = AnimatorOf(gameObject());
    if (Input::PointerBegan()) {
        // Restarted before the UI check, so a press on the card's own button also buys it four
        // more quiet seconds.
        timer = 0;
        if (Input::PointerOverUI()) return;
        // A tap that collects a pop-up (or runs an event) is for that, not for the card.
        bool forTheWorld = uses_ && uses_.Get<IslandOnScreen>().WorldTookTap();
        if (animator && !forTheWorld) animator->Play(Expanded ? "UpgradeClose" : "UpgradePopIn");
    }
    timer += Time::DeltaTime();
    if (timer >= 4) {
        timer = 0;
        if (animator) animator->Play("UpgradePopOut");
        Expanded = false;
    }
}

// All refusals come before the first change, so a purchase that is turned down leaves happiness,
// level and scene as they were.
void UpgradeButton::BuyUpgrade() {
    IslandController* island = uses_ ? uses_.Get<IslandOnScreen>().Island() : nullptr;
    if (!island) return;
    SavedRecord& saved = uses_.Get<SavedRecord>();
    SaveManager::IslandSave* record = SaveManager::GetIsland(saved.Record(), island->SceneName());
    // This card sells one upgrade, once: the one it stands for, while it is the next one. A
    // second tap after the purchase finds it sold and buys nothing more.
    int offered = -1;
    // The card finds its own index by looking for itself among the buy objects; -1 stays when the
    // island doesn't list it.
    for (size_t u = 0; u < island->islandUpgrades.size(); ++u)
        if (island->islandUpgrades[u].buyObject.Get() == gameObject()) offered = static_cast<int>(u);
    // The card at index 1 sells only at level 1; its purchase makes the level 2, so the next tap
    // stops here. The match also keeps the level a valid index into the upgrades below.
    if (!record || offered < 0 || record->upgradeLevel != offered) {
        Log::Info("{}: this upgrade is not on offer", gameObject()->Path());
        return;
    }
    // The amount charged is the one the player reads on the label, not the upgrade's cost field.
    std::optional<int> cost = PriceOf(price.Get());
    if (!cost) {
        Log::Error("{}: the upgrade's price label does not hold a price", gameObject()->Path());
        return;
    }
    if (saved.Record().happiness < *cost) {
        ShortOfHappiness::Tell(*cost, saved.Record().happiness, uses_.Get<SceneParts>().Screen(), uses_.Get<Travel>());
        return;
    }
    uses_.Get<IslandProgress>().AddHappiness(-*cost);
    // Taken before the level goes up, since afterwards the same index would name the following
    // upgrade.
    IslandController::IslandUpgrade& u = island->islandUpgrades[static_cast<size_t>(record->upgradeLevel)];
    GameObject* built = u._upgradeStructure.Get();
    if (built) built->SetActive(true);
    // The price, the stars and the level go into one save.
    uses_.Get<IslandOnScreen>().SpawnStar(u.rating, built);
    // Restarts the wait for the next upgrade, which is counted from this moment.
    record->lastUpgradeOA = Clock::Current().NowOA();
    ++record->upgradeLevel;
    saved.Save();
    if (Animator* animator = AnimatorOf(gameObject())) animator->Play("BuyUpgrade");
}

void UpgradeButton::Reset() {
    Expanded = true;
    if (Animator* animator = AnimatorOf(gameObject())) animator->ResetTrigger("Close");
}

void UpgradeButton::SetInActive() { gameObject()->SetActive(false); }

}  // namespace game
