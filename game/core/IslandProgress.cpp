/*
 * Keeps happiness, rating points and level in the save record and tells the counters what to show.
 * The record changes at once; what flyers carry is added to a held total and subtracted from the
 * shown amount until they land. The held totals are not saved, so after a restart every recorded
 * point counts and CatchUpLevels settles the levels.
 */
#include "game/core/IslandProgress.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

// Saturates rather than wraps: a balance never turns negative through an overflow.
void AddSaturated(int& balance, long long amount) {
    long long sum = static_cast<long long>(balance) + amount;
    balance = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

IslandProgress::IslandProgress(Keeper& keeper, Counters& counters, const std::vector<int>& levelTable)
    : keeper_(keeper), counters_(counters), levelTable_(levelTable) {}

void IslandProgress::AddHappiness(int amount) { EarnHappiness(amount, 0); }

void IslandProgress::EarnHappiness(int amount, int inFlight) {
    AddSaturated(keeper_.Record().happiness, amount);
    // Raised before the counter is shown: with a balance of 100 and three hearts of 5, the record
    // reads 115 and the counter stays at 100.
    heldHappiness_ += std::max(0, inFlight);
    ShowHappiness();
    keeper_.Save();
}

void IslandProgress::HappinessLanded(int amount) {
    heldHappiness_ = std::max(0, heldHappiness_ - amount);
    ShowHappiness();
}

void IslandProgress::ShowHappiness() {
    long long shown = static_cast<long long>(keeper_.Record().happiness) - heldHappiness_;
    counters_.ShowHappiness(static_cast<int>(std::clamp<long long>(shown, 0, std::numeric_limits<int>::max())));
}

int IslandProgress::Requirement(int level) const {
    int last = static_cast<int>(levelTable_.size()) - 1;
    // The table must not be empty, as the clamp needs last to be at least 0; the callers check
    // this first.
    return std::max(1, levelTable_[std::clamp(level, 0, last)]);
}

bool IslandProgress::CreditRatingPoint() {
    SaveManager::Data& d = keeper_.Record();
    int levels = static_cast<int>(levelTable_.size());
    // The points still in flight may bring levels of their own before this one counts.
    int level = d.islandLevel;
    long long rating = d.islandRating;
    // Works on copies. With needs {10, 20, 30} at level 0, 12 points reach level 1 and the new
    // point is added; 30 points reach level 2, the last, and it is refused.
    while (levels > 0 && level < levels - 1 && rating >= Requirement(level)) {
        rating -= Requirement(level);
        ++level;
    }
    bool added = level < levels - 1;
    if (added) ++d.islandRating;
    keeper_.ReportProgress(d.islandRating, d.islandLevel + 1);
    keeper_.Save();
    return added;
}

void IslandProgress::AddRating() {
    CreditRatingPoint();
    UpdateRating();
}

bool IslandProgress::CreditStar(bool inFlight) {
    bool credited = CreditRatingPoint();
    if (!inFlight) UpdateRating();
    else if (credited) ++heldStars_;
    return credited;
}

void IslandProgress::StarLanded(bool credited) {
    if (credited) heldStars_ = std::max(0, heldStars_ - 1);
    UpdateRating();
}

void IslandProgress::UpdateRating() {
    if (levelTable_.empty()) return;
    SaveManager::Data& d = keeper_.Record();
    // Points of stars still in the air are in the record but not yet on the counter.
    auto shown = [&] { return d.islandRating - heldStars_; };
    // Held stars do not count here: 12 points with 3 held show 9, short of a need of 10 until one
    // more lands.
    if (shown() >= Requirement(d.islandLevel)) {
        d.islandRating -= Requirement(d.islandLevel);
        ++d.islandLevel;
        const bool first = !d.islandRatingTutorial;
        d.islandRatingTutorial = true;
        counters_.LevelGained(d.islandLevel, first);
        keeper_.Save();
    }
    counters_.ShowRating(std::max(0, shown()), Requirement(d.islandLevel), d.islandLevel + 1);
}

void IslandProgress::CatchUpLevels() {
    SaveManager::Data& d = keeper_.Record();
    int levels = static_cast<int>(levelTable_.size());
    // Repeats until a pass leaves the level unchanged; the bound on i ends the loop whatever the
    // record holds.
    for (int i = 0, before = -1; i <= levels && before != d.islandLevel; ++i) {
        before = d.islandLevel;
        UpdateRating();
    }
}

}  // namespace game
