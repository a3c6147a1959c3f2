#pragma once
// The one rule for a time the record saved: how long ago it was, and what a time ahead of now
// means. A saved time later than now says the clock was set back; it counts as now, so a wait
// restarts from the moment the game noticed instead of lasting as long as the clock went back.
// Every wait in the game (population resets, upgrade offers, bait, the welcome-back card, the
// map's badges, the timers on screen) reads its times through here.
//
//   double h = SavedTime::HoursSince(record.lastResetOA, now);      // never negative
//   SavedTime::CatchUp(d.baitOA, now);                               // the rules' own state
//   int64_t s = SavedTime::SecondsTo(SavedTime::DueAt(record.lastUpgradeOA, 24, now), now);
#include <cstdint>

#include "engine/runtime/Clock.h"

namespace game::SavedTime {

// The saved time, or now when it lies ahead of now.
engine::LocalMs Since(double savedOA, engine::LocalMs now);
// Hours from the saved time to now, 0 when it lies ahead.
double HoursSince(double savedOA, engine::LocalMs now);
// When a wait of `hours` that began at the saved time ends (a start ahead counts from now).
engine::LocalMs DueAt(double savedOA, double hours, engine::LocalMs now);
// Whole seconds from now to a moment, 0 once it has come; rounded up so a running wait never
// reads as none.
int64_t SecondsTo(engine::LocalMs due, engine::LocalMs now);
// Moves a saved time that lies ahead of now to now; true when it moved. Only the rules that
// own the time call this (the island set-up, the bait timer); readers use the functions above.
bool CatchUp(double& savedOA, engine::LocalMs now);

}  // namespace game::SavedTime
