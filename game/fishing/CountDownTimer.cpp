/*
 * Grants bait for real time passed and shows the time left to the next one. Each frame CountDown
 * compares the clock with the saved start of the period, baitOA, adds the whole periods gone by
 * and moves the start to now. No running count is held in the object, so the record alone decides
 * the outcome. GrantAt answers the same question for a given moment without touching the record,
 * so its conditions must stay in step with CountDown's.
 */
#include "game/fishing/CountDownTimer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Clock.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/SavedTime.h"
#include "game/core/Show.h"
#include "game/fishing/Fishing.h"
#include "game/save/SaveManager.h"
#include "game/text/Readout.h"

namespace game {
using namespace engine;

void CountDownTimer::Describe(ClassBuilder<CountDownTimer>& c) {
    c.Field("_timerText", &CountDownTimer::_timerText);
    c.Field("energyMins", &CountDownTimer::energyMins);
    c.Field("energyMaxCount", &CountDownTimer::energyMaxCount);
    c.Operation("CountDown", &CountDownTimer::CountDown);
    c.Operation("ResetTimer", &CountDownTimer::ResetTimer);
    c.Operation("Reset2hrsBefore", &CountDownTimer::Reset2hrsBefore);
}
TINY_CLASS(CountDownTimer);

void CountDownTimer::RefreshBait() const {
    if (Fishing* f = uses_ ? uses_.Get<SceneParts>().FishingStage() : nullptr) f->RefreshBait();
}

void CountDownTimer::CountDown() {
    if (!uses_) return;
    SaveManager::Data& d = uses_.Get<SavedRecord>().Record();
    GameObject* text = _timerText ? _timerText->gameObject() : nullptr;
    // At or above the cap nothing is counted and baitOA is left as it was, so whoever spends bait
    // from a full stock has to set a new start, as Fishing::CatchFish does.
    if (d.baitAmt >= energyMaxCount) {
        if (text) text->SetActive(false);
        return;
    }
    if (text) text->SetActive(true);
    LocalMs now = Clock::Current().Now();
    // The clock was set back: the period counts from now rather than stalling until the clock
    // catches up with the saved time.
    SavedTime::CatchUp(d.baitOA, now);
    LocalMs start = OADate::ToLocal(d.baitOA);
    // Widened before multiplying, so a long period in milliseconds cannot overflow an int.
    int64_t leftMs = start + static_cast<int64_t>(energyMins) * 60'000 - now;
    if (leftMs < 0) {
        d.baitAmt += PeriodsBetween(start, now);
        // Landing exactly on the cap skips this branch; the text is then hidden by the early
        // return on the next run.
        if (d.baitAmt > energyMaxCount) {
            d.baitAmt = energyMaxCount;
            RefreshBait();
            if (text) text->SetActive(false);
        }
        RefreshBait();
        d.baitOA = Clock::Current().NowOA();
    }
    // Minutes and seconds of what is left; whole hours are not shown.
    int64_t totalSeconds = std::max<int64_t>(0, leftMs) / 1000;  // a grant this frame shows 00: 00
    int minutes = static_cast<int>((totalSeconds / 60) % 60);
    int seconds = static_cast<int>(totalSeconds % 60);
    SetLabel(_timerText, Readout::Countdown(minutes, seconds));
}

// Part periods are dropped: 65 minutes at 30 a period is 2.17, giving 2. A period of zero or less
// yields 0 instead of a division by zero.
int CountDownTimer::PeriodsBetween(LocalMs start, LocalMs at) const {
    if (energyMins <= 0) return 0;
    float elapsedMinutes = static_cast<float>(static_cast<double>(at - start) / 60'000.0);
    return static_cast<int>(std::floor(elapsedMinutes / static_cast<float>(energyMins)));
}

int CountDownTimer::GrantAt(const SaveManager::Data& d, LocalMs at) const {
    if (d.baitAmt >= energyMaxCount || energyMins <= 0) return 0;
    LocalMs start = OADate::ToLocal(d.baitOA);
    // nothing before a whole period has passed, nor from a start ahead (the clock set back)
    if (start > at || start + static_cast<int64_t>(energyMins) * 60'000 - at >= 0) return 0;
    // The first check leaves room for at least one, so the clamp's bounds are in order. With 3
    // bait, a cap of 5 and 125 minutes at 30 a period, 4 periods become 2 bait.
    return std::clamp(PeriodsBetween(start, at), 0, energyMaxCount - d.baitAmt);
}

// With the default 30 minutes, 58 minutes back means the next run below the cap grants 1 bait.
void CountDownTimer::ResetTimer() {
    if (uses_) uses_.Get<SavedRecord>().Record().baitOA = OADate::FromLocal(Clock::Current().Now() - 58 * 60'000);
}

// 125 minutes back is 4 whole periods of 30, so an empty stock goes to 4 on the next run.
void CountDownTimer::Reset2hrsBefore() {
    if (uses_) uses_.Get<SavedRecord>().Record().baitOA = OADate::FromLocal(Clock::Current().Now() - 125 * 60'000);
}

}  // namespace game
