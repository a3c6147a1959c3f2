/*
 * Writes the three countdowns of the island on screen, each frame anew from the save record and
 * the controller: fluffies or hearts, fishing, and the next upgrade. Each part first decides
 * whether its timer is shown at all and only then works out the time left and picks the wording.
 * Nothing is stored between frames, so a change of island or record shows at the next frame. The
 * due times come from IslandWaits, and patterns held in fields supply the words.
 */
#include "game/island/WaitingTimes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Codecs.h"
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

// Called every frame, so the label is written only when its words differ from those it already
// shows.
void SetText(const Ref<Label>& label, const std::string& text) {
    if (Label* l = label.Get(); l && l->text != text) l->SetText(text);
}

}  // namespace

// The wait grows by 15 seconds for each fish caught: after 3 fish it is 45 seconds, and with the
// timer at 40 there are 5 left. Without a catch it is 15 once the first fishing tutorial is done.
// A result of -1 means no wait applies, while 0 means the wait is over.
float WaitingTimes::FishingSecondsLeft(const IslandController& island, const SaveManager::Data& d) {
    float period;
    if (island.fishCaught != 0) period = island.fishCaught * 15.0f;
    else if (d.fishingTutorialPart01Completed) period = 15.0f;
    else return -1;
    return std::max(0.0f, period - island.fishingTimer);
}

std::string WaitingTimes::Wait(int64_t seconds) const {
    return Readout::Duration(seconds, hoursMinutes.Get(), hoursOnly.Get(), minutesOnly.Get());
}

void WaitingTimes::OnFrame() {
    IslandController* island = uses_ ? uses_.Get<IslandOnScreen>().Island() : nullptr;
    ShowFluffyWait(island);
    ShowFishingWait(island);
    ShowUpgradeWait(island);
}

void WaitingTimes::ShowFluffyWait(IslandController* island) {
    SaveManager::Data* d = island ? &uses_.Get<SavedRecord>().Record() : nullptr;
    // A record is found only when there is an island, so the later uses of d and island need just
    // the record check.
    SaveManager::IslandSave* record = d ? SaveManager::GetIsland(*d, island->SceneName()) : nullptr;
    // While every visit resets the island (early in the game) there is nothing to wait for.
    bool shown = record && IslandWaits::ResetHours(*d) > 0;
    Show(fluffyWait, shown);
    if (!shown) return;
    // An island with no food and no fluffies waits for nothing but the player's first build.
    if (island->totalFood <= 0 && record->fluffyCount <= 0) {
        SetText(fluffyWaitText, buildForFluffies.Get());
        return;
    }
    LocalMs now = Clock::Current().Now();
    int64_t left = SavedTime::SecondsTo(IslandWaits::ResetDueAt(*record, *d, now), now);
    // Food beyond the present count means the next reset brings new fluffies; otherwise it only
    // brings fresh hearts, and the wording follows.
    bool more = island->totalFood > record->fluffyCount;
    // Once the time has run out the reset still waits for the island to be set up again, so the
    // text speaks of the return instead of a time.
    if (left > 0) SetText(fluffyWaitText, Put(more ? fluffiesIn.Get() : heartsIn.Get(), Wait(left)));
    else SetText(fluffyWaitText, more ? fluffiesOnReturn.Get() : heartsOnReturn.Get());
}

void WaitingTimes::ShowFishingWait(IslandController* island) {
    GameObject* button = island ? uses_.Get<SceneParts>().Screen().fishingButton.Get() : nullptr;
    // The countdown stands in for the fishing button, so it needs a button that exists and is
    // hidden, and no fishing going on. Any other case gives -1, which hides it.
    float left = button && !button->ActiveSelf() && !uses_.Get<Travel>().FishingOpen()
                     ? FishingSecondsLeft(*island, uses_.Get<SavedRecord>().Record())
                     : -1;
    Show(fishingWait, left > 0);
    if (left <= 0) return;
    // Rounded up so that the last fraction of a second still reads as 1 and the display never
    // shows zero: 74.3 seconds become 75, written from 1 minute and 15 seconds.
    int s = static_cast<int>(std::ceil(left));
    SetText(fishingWaitTime, Readout::Countdown(s / 60, s % 60));
}

void WaitingTimes::ShowUpgradeWait(IslandController* island) {
    // The wait objects belong to the island's own upgrades, so without an island there are none to
    // hide.
    if (!island) return;
    SaveManager::Data& d = uses_.Get<SavedRecord>().Record();
    SaveManager::IslandSave* record = SaveManager::GetIsland(d, island->SceneName());
    // The index of the upgrade being waited for. With -1 no index in the loop matches, so all the
    // timers are hidden.
    int next = record && d.tutorialPart2Completed ? record->upgradeLevel : -1;
    LocalMs now = Clock::Current().Now();
    for (size_t u = 0; u < island->islandUpgrades.size(); ++u) {
        const IslandController::IslandUpgrade& upgrade = island->islandUpgrades[u];
        GameObject* offer = upgrade.buyObject.Get();
        // The timer gives way as soon as the offer itself is active. Being shown also proves that
        // record is not null, which the due time below relies on.
        bool shown = static_cast<int>(u) == next && !(offer && offer->ActiveSelf());
        Show(upgrade.waitObject, shown);
        if (!shown) continue;
        int64_t left = SavedTime::SecondsTo(IslandWaits::UpgradeDueAt(*record, now), now);
        // Says what comes, not only when: a bare time reads like any other countdown.
        SetText(upgrade.waitTime, left > 0 ? Put(upgradeIn.Get(), Wait(left)) : upgradeSoon.Get());
        // The note has its words refreshed only while it is visible, from the same time left as
        // the timer, so the two agree.
        if (Label* note = upgrade.waitNoteText.Get(); note && note->gameObject()->ActiveInHierarchy())
            SetText(upgrade.waitNoteText, left > 0 ? Put(upgradeNoteIn.Get(), Wait(left)) : upgradeNoteSoon.Get());
    }
}

}  // namespace game
