#pragma once
// Happiness, rating and level: the player's balance, the rating points toward the next level
// and the level itself, with what flying hearts and stars still hold back from the counters.
// It reaches nothing on its own: the record it keeps them in, the counters that show them and
// the level table are handed to it, so a test can hand it stand-ins.
//
//   IslandProgress progress(keeper, counters, levelTable);
//   progress.AddHappiness(-price);        // counters and record at once, then saved
//   bool credited = progress.CreditStar(true);  // a star flies; StarLanded(credited) when it lands
#include <vector>

#include "game/core/GameServices.h"
#include "game/save/SaveManager.h"

namespace game {

class IslandProgress {
public:
    // Where progress is kept and told: the save record, its writing, the progress report.
    class Keeper : public SavedRecord {
    public:
        // A rating point was asked for: the record's points and level (counted from 1).
        virtual void ReportProgress(int rating, int level) = 0;
    };

    // What shows progress: the two counters and the level-up pop-up.
    class Counters {
    public:
        virtual ~Counters() = default;
        virtual void ShowHappiness(int shown) = 0;
        // Points toward the next level, the points it needs, and the level counted from 1.
        virtual void ShowRating(int points, int needed, int level) = 0;
        // The record went up a level (counted from 0); first is true for the player's first.
        virtual void LevelGained(int level, bool first) = 0;
    };

    // The level table is the points each level needs; it is read at each use, so it may be
    // filled in after construction (a scene's fields load after the object is made).
    IslandProgress(Keeper& keeper, Counters& counters, const std::vector<int>& levelTable);

    // Adds to the balance (negative to spend), saturating rather than wrapping; shown and saved.
    void AddHappiness(int amount);
    // Adds to the balance at once; inFlight of it shows only as HappinessLanded gives it back.
    void EarnHappiness(int amount, int inFlight);
    void HappinessLanded(int amount);
    void ShowHappiness();

    // One rating point into the record, unless the last level is reached (counting the levels
    // the points already in the record will bring); true when it was added.
    bool CreditRatingPoint();
    // A point credited and shown at once.
    void AddRating();
    // A point for a star: held off the counter while inFlight, else counted now.
    bool CreditStar(bool inFlight);
    void StarLanded(bool credited);
    // Moves up one level when the shown points reach the table's need, and shows the counter.
    void UpdateRating();
    // One star brings one level at most; a record holding points for more (a game ended with
    // stars in the air) brings them all.
    void CatchUpLevels();

    int HeldHappiness() const { return heldHappiness_; }
    int HeldStars() const { return heldStars_; }

private:
    // The points the level needs; a level outside the table (a damaged or foreign save) reads
    // the nearest entry, and an entry below 1 counts as 1.
    int Requirement(int level) const;

    Keeper& keeper_;
    Counters& counters_;
    const std::vector<int>& levelTable_;
    // Earned and in the record, not yet on the counters: carried by flyers still in the air.
    int heldHappiness_ = 0;
    int heldStars_ = 0;
};

}  // namespace game
