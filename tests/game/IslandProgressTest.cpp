/*
 * Checks how IslandProgress turns rating points into island levels and happiness into counter
 * values, with no scene or store behind it. The tests put values in the record of StandIns, drive
 * IslandProgress, then read back the record and what the counters were last told. Stars and hearts
 * in the air enter the record at once, but the counters, and for stars the level-up too, wait for
 * the matching landing call.
 */
#include "game/core/IslandProgress.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

using game::IslandProgress;
using game::SaveManager;

namespace {

// A record in memory and counters that remember what they were last told: no scene, no store.
struct StandIns : IslandProgress::Keeper, IslandProgress::Counters {
    SaveManager::Data record;
    int saves = 0;
    std::vector<std::pair<int, int>> reports;  // rating, level
    // -1 means the counter was never told anything, which no test expects as a shown value.
    int happinessShown = -1;
    int pointsShown = -1, neededShown = -1, levelShown = -1;
    std::vector<std::pair<int, bool>> levelsGained;  // level, first

    // Handed out by reference, so a test can change the record between calls and IslandProgress
    // sees it.
    SaveManager::Data& Record() override { return record; }
    void Save() override { ++saves; }
    void ReportProgress(int rating, int level) override { reports.emplace_back(rating, level); }
    void ShowHappiness(int shown) override { happinessShown = shown; }
    void ShowRating(int points, int needed, int level) override {
        pointsShown = points;
        neededShown = needed;
        levelShown = level;
    }
    void LevelGained(int level, bool first) override { levelsGained.emplace_back(level, first); }
};

class IslandProgressTest : public ::testing::Test {
protected:
    StandIns s;
    std::vector<int> table{3, 5, 8};
    // Declared after s and table because members are initialised in order and this one is built
    // from both. s is passed twice, once as Keeper and once as Counters.
    IslandProgress progress{s, s, table};
};

// The need shown belongs to the level after the point: at level 0 with 2 points, one more makes 3,
// so level 1 starts at 0 and shows 5. An entry of 0 acts as a need of 1, since the point is used
// up and 0 remains.
TEST_F(IslandProgressTest, ARatingPointMovesUpALevelExactlyAtTheTablesNeed) {
    struct Case {
        const char* what;
        std::vector<int> table;
        int level, rating;  // the record before one point
        int levelAfter, ratingAfter, needShown;
        bool gained;
    } cases[] = {
        {"one short of the need", {3, 5, 8}, 0, 1, 0, 2, 3, false},
        {"reaching the need", {3, 5, 8}, 0, 2, 1, 0, 5, true},
        {"the second level's need", {3, 5, 8}, 1, 4, 2, 0, 8, true},
        {"the last level takes no more points", {3, 5, 8}, 2, 6, 2, 6, 8, false},
        {"a level past the table reads its last entry", {3, 5, 8}, 7, 0, 7, 0, 8, false},
        {"a level below the table reads its first entry", {3, 5, 8}, -2, 2, -1, 0, 3, true},
        {"an entry of 0 needs one point", {0, 4, 4}, 0, 0, 1, 0, 4, true},
        {"a table of one level takes no points", {5}, 0, 0, 0, 0, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandIns stand;
        // IslandProgress keeps reading the table it was given, so this copy must outlive p.
        std::vector<int> levels = c.table;
        IslandProgress p(stand, stand, levels);
        stand.record.islandLevel = c.level;
        stand.record.islandRating = c.rating;
        p.AddRating();
        EXPECT_EQ(stand.record.islandLevel, c.levelAfter);
        EXPECT_EQ(stand.record.islandRating, c.ratingAfter);
        EXPECT_EQ(stand.pointsShown, c.ratingAfter);
        EXPECT_EQ(stand.neededShown, c.needShown);
        // The record counts levels from 0 and the counter from 1, so level 0 is shown as 1.
        EXPECT_EQ(stand.levelShown, c.levelAfter + 1);
        EXPECT_EQ(stand.levelsGained.size(), c.gained ? 1u : 0u);
        EXPECT_GE(stand.saves, 1) << "each point is saved";
        ASSERT_EQ(stand.reports.size(), 1u) << "a point asked for is reported, added or not";
    }
}

TEST_F(IslandProgressTest, OnlyTheFirstLevelUpIsMarkedFirst) {
    s.record.islandRating = 2;
    progress.AddRating();
    s.record.islandRating = 4;
    progress.AddRating();
    ASSERT_EQ(s.levelsGained.size(), 2u);
    EXPECT_EQ(s.levelsGained[0], std::make_pair(1, true));
    EXPECT_EQ(s.levelsGained[1], std::make_pair(2, false));
    EXPECT_TRUE(s.record.islandRatingTutorial) << "kept, so the next start knows";
}

// The counter shows the record less the stars held: after two landings, 3 - 1 = 2. The third
// landing leaves none held, so the 3 points meet the need and are spent on level 1.
TEST_F(IslandProgressTest, StarsInTheAirAreInTheRecordButReachTheCounterAsTheyLand) {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(progress.CreditStar(true));
    EXPECT_EQ(s.record.islandRating, 3) << "a game ended now keeps the points";
    EXPECT_EQ(progress.HeldStars(), 3);
    EXPECT_TRUE(s.levelsGained.empty()) << "no level before the stars land";

    progress.StarLanded(true);
    progress.StarLanded(true);
    EXPECT_EQ(s.pointsShown, 2);
    EXPECT_EQ(s.record.islandLevel, 0);
    progress.StarLanded(true);
    EXPECT_EQ(s.record.islandLevel, 1);
    EXPECT_EQ(s.pointsShown, 0);
    EXPECT_EQ(progress.HeldStars(), 0);
}

TEST_F(IslandProgressTest, StarsInTheAirCountTowardTheLastLevel) {
    // Level 1 of three, 5 points to the last: the sixth star in the air would be past it.
    s.record.islandLevel = 1;
    int credited = 0;
    for (int i = 0; i < 7; ++i) credited += progress.CreditStar(true) ? 1 : 0;
    EXPECT_EQ(credited, 5);
    EXPECT_EQ(s.record.islandRating, 5);
    // The two refused stars land with false, so they neither add a point nor reduce the held
    // count.
    for (int i = 0; i < 7; ++i) progress.StarLanded(i < credited);
    EXPECT_EQ(s.record.islandLevel, 2);
    EXPECT_EQ(s.record.islandRating, 0);
    EXPECT_EQ(progress.HeldStars(), 0);
}

TEST_F(IslandProgressTest, AStarWithNothingToCarryItCountsAtOnce) {
    s.record.islandRating = 2;
    EXPECT_TRUE(progress.CreditStar(false));
    EXPECT_EQ(s.record.islandLevel, 1);
    EXPECT_EQ(progress.HeldStars(), 0);
}

TEST_F(IslandProgressTest, HappinessSaturatesAndHeartsInTheAirShowAsTheyLand) {
    progress.AddHappiness(-2000);
    EXPECT_EQ(s.record.happiness, -2000) << "the record keeps what it was given";
    EXPECT_EQ(s.happinessShown, 0) << "the counter never shows less than nothing";
    progress.AddHappiness(2000);
    progress.AddHappiness(INT_MAX);
    progress.AddHappiness(5);
    EXPECT_EQ(s.record.happiness, INT_MAX);

    s.record.happiness = 100;
    // Taken here so that saves from the calls above don't count.
    int saves = s.saves;
    progress.EarnHappiness(15, 15);
    EXPECT_EQ(s.record.happiness, 115);
    EXPECT_EQ(s.saves, saves + 1) << "in the record from the moment the hearts exist";
    // 115 in the record less 15 held gives 100; each landing of 5 then releases 5.
    EXPECT_EQ(s.happinessShown, 100);
    progress.HappinessLanded(5);
    EXPECT_EQ(s.happinessShown, 105);
    progress.HappinessLanded(5);
    progress.HappinessLanded(5);
    progress.HappinessLanded(5);  // one more than flew: nothing goes negative
    EXPECT_EQ(s.happinessShown, 115);
    EXPECT_EQ(progress.HeldHappiness(), 0);
}

// 9 points pay 3 for level 1 and 5 for level 2, leaving 1. Level 2 is the last, so the climb stops
// there.
TEST_F(IslandProgressTest, CatchingUpBringsEveryLevelTheRecordHoldsPointsFor) {
    s.record.islandRating = 9;
    progress.CatchUpLevels();
    EXPECT_EQ(s.record.islandLevel, 2);
    EXPECT_EQ(s.record.islandRating, 1);
    EXPECT_EQ(s.levelsGained.size(), 2u);
    EXPECT_EQ(s.pointsShown, 1);
    EXPECT_EQ(s.neededShown, 8);
}

TEST_F(IslandProgressTest, AnEmptyTableShowsNothingAndTakesNoPoints) {
    // Emptied after progress was built, which works only because progress refers to this table
    // instead of a copy.
    table.clear();
    EXPECT_FALSE(progress.CreditRatingPoint());
    progress.UpdateRating();
    EXPECT_EQ(s.record.islandRating, 0);
    // Still the starting -1, so ShowRating was never called.
    EXPECT_EQ(s.levelShown, -1);
}

}  // namespace
