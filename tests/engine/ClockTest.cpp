/*
 * Checks the civil-time parser and formatter, the OADate day numbers, a clock that can be set and
 * moved by hand, and the seeded random draws. Times are written as text and turned into LocalMs by
 * one helper, so the date tests lean on the same parser that the CivilTime test checks. Random is
 * used through static calls and its state is shared, so each test that draws seeds it first.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Random.h"

using namespace engine;

namespace {
// A text that does not parse marks the test failed but still returns 0 and lets it run on:
// ASSERT_TRUE cannot be used in a function that returns a value.
LocalMs At(const char* text) {
    auto ms = CivilTime::Parse(text);
    EXPECT_TRUE(ms) << text;
    return ms.value_or(0);
}
}  // namespace

TEST(OADate, KnownDatesBothWays) {
    struct Case {
        const char* local;
        double oa;
    } cases[] = {
        {"1899-12-30T00:00:00", 0.0},
        {"1899-12-31T00:00:00", 1.0},
        {"1900-01-01T00:00:00", 2.0},
        {"1900-03-01T00:00:00", 61.0},
        {"2000-02-29T18:00:00", 36585.75},
        {"2026-12-23T06:00:00", 46379.25},
        {"2026-12-23T00:00:00.001", 46379.0 + 1.0 / 86'400'000},
        // Before the epoch: the day counts back, the time of day still runs forward.
        {"1899-12-29T06:00:00", -1.25},
        {"1899-12-29T00:00:00", -1.0},
        {"1899-12-28T18:00:00", -2.75},
    };
    // For -2.75 the whole part gives the day, two before the epoch (28 December), and 0.75 is
    // added forward as 18:00. Read as a plain number it would be 27 December 06:00.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(OADate::FromLocal(At(c.local)), c.oa) << c.local;
        EXPECT_EQ(CivilTime::Format(OADate::ToLocal(c.oa)), CivilTime::Format(At(c.local))) << c.oa;
    }
}

TEST(OADate, RoundTripIsExactToTheMillisecondOverCenturies) {
    Random::Seed(7);
    LocalMs from = At("1700-01-01T00:00:00"), to = At("2400-01-01T00:00:00");
    for (int i = 0; i < 20000; ++i) {
        // The cast drops the fraction, so t is a whole millisecond. The span lies on both sides of
        // the 1899 epoch, so negative day numbers are covered too.
        LocalMs t = from + static_cast<LocalMs>(Random::Value() * static_cast<double>(to - from));
        ASSERT_EQ(OADate::ToLocal(OADate::FromLocal(t)), t) << CivilTime::Format(t);
    }
}

TEST(CivilTime, ParsingAndDurations) {
    EXPECT_EQ(CivilTime::Format(At("2026-12-23T10:00:00")), "2026-12-23T10:00:00.000");
    EXPECT_EQ(CivilTime::Format(At("2024-02-29 23:59:59.999")), "2024-02-29T23:59:59.999");
    for (const char* bad : {"2026-02-30T00:00:00", "2026-13-01", "26-12-23", "2026-12-23T25:00", "2026-12-23T10:00:00Z", ""})
        EXPECT_FALSE(CivilTime::Parse(bad)) << bad;

    struct D {
        const char* text;
        int64_t ms;
    } durations[] = {{"+2h", 7'200'000}, {"+4m59s", 299'000}, {"-1d", -86'400'000}, {"+1500ms", 1500}, {"90", 90'000}, {"+1.5h", 5'400'000}};
    // Parts add up, 4 * 60'000 + 59 * 1'000 = 299'000, and a number without a unit counts as
    // seconds.
    for (const D& d : durations) EXPECT_EQ(CivilTime::ParseDurationMs(d.text), d.ms) << d.text;
    for (const char* bad : {"+", "2x", "h", "+-3s"}) EXPECT_FALSE(CivilTime::ParseDurationMs(bad)) << bad;
}

TEST(Clock, ASetClockMovesWithFrameTimeAndByHand) {
    Clock clock;
    clock.Set(At("2026-12-23T10:00:00"));
    // One step is 16.67 ms. Cutting each to 16 would end at 0.960 s and rounding each to 17 at
    // 1.020 s, so the part below a millisecond has to carry over between frames.
    for (int i = 0; i < 60; ++i) clock.Advance(1.0 / 60.0);
    EXPECT_EQ(CivilTime::Format(clock.Now()), "2026-12-23T10:00:01.000");
    clock.Move(-2 * 86'400'000LL);
    EXPECT_EQ(CivilTime::Format(clock.Now()), "2026-12-21T10:00:01.000");
    clock.UseReal();
    EXPECT_FALSE(clock.IsSet());
}

TEST(Random, IntRangesExcludeTheTopAndFloatRangesReachBothEnds) {
    Random::Seed(42);
    bool sawMin = false, sawTop = false;
    // The seed fixes these draws, so the check that both 0 and 2 turn up gives the same result on
    // each run.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        sawMin |= v == 0;
        sawTop |= v == 2;
    }
    EXPECT_TRUE(sawMin && sawTop);
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its start";
    Random::Seed(9);
    int first = Random::Range(0, 1000);
    Random::Seed(9);
    EXPECT_EQ(Random::Range(0, 1000), first) << "seeding repeats the draws";
}

// A seed gives the same game with every standard library (the desktop's and the browser's
// draw differently through std::uniform_int_distribution): the draws are pinned here.
TEST(Random, ASeedGivesTheSameDrawsOnEveryPlatform) {
    Random::Seed(7);
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(Random::Range(0, 100));
    EXPECT_EQ(draws, (std::vector<int>{15, 50, 78, 46, 21, 28, 9, 18}));
    // The width of this range is 4'294'967'295, which overflows an int, so Range has to work it
    // out in a wider or unsigned type.
    const int wide = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}
