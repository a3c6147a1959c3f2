/*
 * Clamps a saved time to now, then measures hours and due moments in milliseconds from that start.
 */
#include "game/core/SavedTime.h"

#include <algorithm>
#include <cmath>

namespace game::SavedTime {
using namespace engine;

namespace {
constexpr double kHourMs = 3'600'000.0;
}

LocalMs Since(double savedOA, LocalMs now) { return std::min(OADate::ToLocal(savedOA), now); }

double HoursSince(double savedOA, LocalMs now) { return static_cast<double>(now - Since(savedOA, now)) / kHourMs; }

// Negative hours count as zero, so the wait never ends before its start.
LocalMs DueAt(double savedOA, double hours, LocalMs now) {
    return Since(savedOA, now) + static_cast<int64_t>(std::max(0.0, hours) * kHourMs);
}

int64_t SecondsTo(LocalMs due, LocalMs now) {
    LocalMs left = due - now;
    // 1 ms left gives 1, 1000 ms gives 1, 1001 ms gives 2.
    return left > 0 ? (left + 999) / 1000 : 0;
}

bool CatchUp(double& savedOA, LocalMs now) {
    if (OADate::ToLocal(savedOA) <= now) return false;
    savedOA = OADate::FromLocal(now);
    return true;
}

}  // namespace game::SavedTime
