#include "game/island/UpgradeButton.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "game/core/GameManager.h"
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
        timer = 0;
        if (Input::PointerOverUI()) return;
        if (animator) animator->Play(Expanded ? "UpgradeClose" : "UpgradePopIn");
    }
    timer += Time::DeltaTime();
    if (timer >= 4) {
        timer = 0;
        if (animator) animator->Play("UpgradePopOut");
        Expanded = false;
    }
}

void UpgradeButton::BuyUpgrade() {
    GameManager* gm = GameManager::instance;
    IslandController* island = IslandController::instance;
    if (!gm || !island || !SaveManager::data) return;
    std::optional<int> cost = PriceOf(price.Get());
    if (!cost) {
        Log::Error("{}: the upgrade's price label does not hold a price", gameObject()->Path());
        return;
    }
    if (SaveManager::data->happiness < *cost) {
        gm->EnterCashShop();
        return;
    }
    SaveManager::IslandSave* record = SaveManager::GetIsland(island->SceneName());
    if (!record || record->upgradeLevel < 0 || record->upgradeLevel >= static_cast<int>(island->islandUpgrades.size())) {
        Log::Warning("{}: no upgrade is left to buy", island->SceneName());
        return;
    }
    gm->AddHappiness(-*cost);
    IslandController::IslandUpgrade& u = island->islandUpgrades[static_cast<size_t>(record->upgradeLevel)];
    if (GameObject* built = u._upgradeStructure.Get()) {
        built->SetActive(true);
        gm->SpawnStar(u.rating, built);
    }
    record->lastUpgradeOA = Clock::Current().NowOA();
    ++record->upgradeLevel;
    SaveManager::SaveGame();
    if (Animator* animator = AnimatorOf(gameObject())) animator->Play("BuyUpgrade");
}

void UpgradeButton::Reset() {
    Expanded = true;
    if (Animator* animator = AnimatorOf(gameObject())) animator->ResetTrigger("Close");
}

void UpgradeButton::SetInActive() { gameObject()->SetActive(false); }

}  // namespace game
