#include "game/island/WaitingTimes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Codecs.h"
#include "game/core/GameManager.h"
#include "game/core/SavedTime.h"
#include "game/core/Show.h"
#include "game/island/IslandController.h"
#include "game/island/IslandWaits.h"
#include "game/save/SaveManager.h"
#include "game/text/Placeholder.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void WaitingTimes::Describe(ClassBuilder<WaitingTimes>& c) {
    c.Field("fluffyWait", &WaitingTimes::fluffyWait);
    c.Field("fluffyWaitText", &WaitingTimes::fluffyWaitText);
    c.Field("fishingWait", &WaitingTimes::fishingWait);
    c.Field("fishingWaitTime", &WaitingTimes::fishingWaitTime);
    c.Field("fluffiesIn", &WaitingTimes::fluffiesIn);
    c.Field("heartsIn", &WaitingTimes::heartsIn);
    c.Field("fluffiesOnReturn", &WaitingTimes::fluffiesOnReturn);
    c.Field("heartsOnReturn", &WaitingTimes::heartsOnReturn);
    c.Field("buildForFluffies", &WaitingTimes::buildForFluffies);
    c.Field("hoursMinutes", &WaitingTimes::hoursMinutes);
    c.Field("hoursOnly", &WaitingTimes::hoursOnly);
    c.Field("minutesOnly", &WaitingTimes::minutesOnly);
    c.Field("upgradeIn", &WaitingTimes::upgradeIn);
    c.Field("upgradeSoon", &WaitingTimes::upgradeSoon);
    c.Field("upgradeNoteIn", &WaitingTimes::upgradeNoteIn);
    c.Field("upgradeNoteSoon", &WaitingTimes::upgradeNoteSoon);
}
TINY_CLASS(WaitingTimes);

namespace {

std::string Put(const std::string& pattern, const std::string& wait) { return Placeholder::Put(pattern, "t", wait); }

void SetText(const Ref<Label>& label, const std::string& text) {
    if (Label* l = label.Get(); l && l->text != text) l->SetText(text);
}

}  // namespace

float WaitingTimes::FishingSecondsLeft(const IslandController& island) {
    if (!SaveManager::data) return -1;
    float period;
    if (island.fishCaught != 0) period = island.fishCaught * 15.0f;
    else if (SaveManager::data->fishingTutorialPart01Completed) period = 15.0f;
    else return -1;
    return std::max(0.0f, period - island.fishingTimer);
}

std::string WaitingTimes::Wait(int64_t seconds) const {
    return Readout::Duration(seconds, hoursMinutes.Get(), hoursOnly.Get(), minutesOnly.Get());
}

void WaitingTimes::OnFrame() {
    IslandController* island = IslandController::instance;
    if (!GameManager::instance || !SaveManager::data) island = nullptr;
    ShowFluffyWait(island);
    ShowFishingWait(island);
    ShowUpgradeWait(island);
}

void WaitingTimes::ShowFluffyWait(IslandController* island) {
    SaveManager::IslandSave* record = island ? SaveManager::GetIsland(island->SceneName()) : nullptr;
    // While every visit resets the island (early in the game) there is nothing to wait for.
    bool shown = record && IslandWaits::ResetHours(*SaveManager::data) > 0;
    Show(fluffyWait, shown);
    if (!shown) return;
    // An island with no food and no fluffies waits for nothing but the player's first build.
    if (island->totalFood <= 0 && record->fluffyCount <= 0) {
        SetText(fluffyWaitText, buildForFluffies.Get());
        return;
    }
    LocalMs now = Clock::Current().Now();
    int64_t left = SavedTime::SecondsTo(IslandWaits::ResetDueAt(*record, *SaveManager::data, now), now);
    bool more = island->totalFood > record->fluffyCount;
    if (left > 0) SetText(fluffyWaitText, Put(more ? fluffiesIn.Get() : heartsIn.Get(), Wait(left)));
    else SetText(fluffyWaitText, more ? fluffiesOnReturn.Get() : heartsOnReturn.Get());
}

void WaitingTimes::ShowFishingWait(IslandController* island) {
    GameManager* gm = GameManager::instance;
    GameObject* button = gm ? gm->ui.fishingButton.Get() : nullptr;
    float left = island && button && !button->ActiveSelf() && !gm->FishingOpened ? FishingSecondsLeft(*island) : -1;
    Show(fishingWait, left > 0);
    if (left <= 0) return;
    int s = static_cast<int>(std::ceil(left));
    SetText(fishingWaitTime, Readout::Countdown(s / 60, s % 60));
}

void WaitingTimes::ShowUpgradeWait(IslandController* island) {
    if (!island) return;
    SaveManager::IslandSave* record = SaveManager::GetIsland(island->SceneName());
    int next = record && SaveManager::data->tutorialPart2Completed ? record->upgradeLevel : -1;
    LocalMs now = Clock::Current().Now();
    for (size_t u = 0; u < island->islandUpgrades.size(); ++u) {
        const IslandController::IslandUpgrade& upgrade = island->islandUpgrades[u];
        GameObject* offer = upgrade.buyObject.Get();
        bool shown = static_cast<int>(u) == next && !(offer && offer->ActiveSelf());
        Show(upgrade.waitObject, shown);
        if (!shown) continue;
        int64_t left = SavedTime::SecondsTo(IslandWaits::UpgradeDueAt(*record, now), now);
        // Says what comes, not only when: a bare time reads like any other countdown.
        SetText(upgrade.waitTime, left > 0 ? Put(upgradeIn.Get(), Wait(left)) : upgradeSoon.Get());
        if (Label* note = upgrade.waitNoteText.Get(); note && note->gameObject()->ActiveInHierarchy())
            SetText(upgrade.waitNoteText, left > 0 ? Put(upgradeNoteIn.Get(), Wait(left)) : upgradeNoteSoon.Get());
    }
}

}  // namespace game
