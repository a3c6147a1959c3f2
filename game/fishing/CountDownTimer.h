#pragma once
// Bait comes back over real time: one every energyMins minutes up to energyMaxCount,
// worked out each frame from the saved start of the period, so time away counts in full.
// Shows the minutes and seconds to the next bait.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/runtime/Clock.h"
#include "engine/ui/Label.h"
#include "game/save/SaveManager.h"
#include "game/core/GameServices.h"

namespace game {

class CountDownTimer : public engine::Behaviour {
public:
    engine::Ref<engine::Label> _timerText;
    int energyMins = 30;
    int energyMaxCount = 5;

    void CountDown();
    void ResetTimer();
    void Reset2hrsBefore();

    // Whole periods from start to at, as the timer counts them (minutes in single precision).
    int PeriodsBetween(engine::LocalMs start, engine::LocalMs at) const;
    // The bait a run of the timer at `at` would grant to this record, up to the cap; changes nothing.
    int GrantAt(const SaveManager::Data& d, engine::LocalMs at) const;

    void OnFrame() override { CountDown(); }

    static void Describe(engine::ClassBuilder<CountDownTimer>& c);
private:
    // The record's bait and its time, and the fishing stage whose bait it refreshes.
    Uses<SavedRecord, SceneParts> uses_;
    void RefreshBait() const;
};

}  // namespace game
