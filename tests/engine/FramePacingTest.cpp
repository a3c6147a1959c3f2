/*
 * Pins how long to wait between frames and how much of that wait a page holds back. FrameInterval
 * picks the wait from a PaceState: the display's own rate when something needs it, a slower
 * ambient one on a quiet screen. HeldSeconds takes such an interval and the time already gone.
 */
#include <gtest/gtest.h>

#include "engine/runtime/FramePacing.h"

using namespace engine;

TEST(FramePacingTest, OnlyAQuietScreenIsDrawnAtTheAmbientRateAndNeverPastAWake) {
    constexpr double kDisplay = 1.0 / 60.0;
    struct Case {
        const char* what;
        bool pointerHeld;
        double sinceInput;
        bool busy;
        double nextWake;
        double interval;
    };
    // A negative nextWake means that no routine waits, while 0 means one is due now. A wake of
    // 0.04 s is used as it stands, but 0.001 s is raised to the display's 1/60 s. Exactly
    // kQuietAfterInput already counts as quiet.
    const Case cases[] = {
        {"quiet: ambient motion only", false, 10, false, -1, kAmbientFrameSeconds},
        {"a routine polling each second", false, 10, false, 0.8, kAmbientFrameSeconds},
        {"a routine due before the next quiet frame", false, 10, false, 0.04, 0.04},
        {"a routine due within a display frame", false, 10, false, 0.001, kDisplay},
        {"a routine due now", false, 10, false, 0, kDisplay},
        {"something animating", false, 10, true, -1, kDisplay},
        {"the pointer held down", true, 10, false, -1, kDisplay},
        {"a touch a moment ago", false, 0, false, -1, kDisplay},
        {"input just inside the grace", false, kQuietAfterInput - 0.01, false, -1, kDisplay},
        {"input just past the grace", false, kQuietAfterInput, false, -1, kAmbientFrameSeconds},
        {"a clock that went back", false, -5, false, -1, kDisplay},
    };
    for (const Case& c : cases) {
        PaceState s;
        s.displaySeconds = kDisplay;
        s.pointerHeld = c.pointerHeld;
        s.sinceInput = c.sinceInput;
        s.busy = c.busy;
        s.nextWake = c.nextWake;
        EXPECT_DOUBLE_EQ(FrameInterval(s), c.interval) << c.what;
    }
    // A slow display is never outrun, quiet or not.
    PaceState slow;
    slow.displaySeconds = 0.2;
    slow.sinceInput = 10;
    EXPECT_DOUBLE_EQ(FrameInterval(slow), 0.2);
    EXPECT_LE(kAmbientFrameSeconds, kMaxFrameSeconds) << "a quiet frame's time is game time in full";
}

TEST(FramePacingTest, APageLetsAnimationFramesPassOnlyOnAQuietScreen) {
    const double display = 1.0 / 60.0;
    // Half a refresh is 0.00833 s, so the third row gives 0.1 - 0.00833 - 0.005 = 0.08667 s. The
    // same sum would give 0.00333 s in the first row, yet 0 is expected: an interval no longer
    // than the display's holds nothing back. A negative sum, as in the fourth row, also becomes 0.
    const struct {
        double interval, elapsed, held;
    } cases[] = {
        {display, 0.005, 0},                          // full rate: every offer is taken
        {display / 2, 0.0, 0},                        // faster than the display: nothing held
        {0.1, 0.005, 0.1 - display / 2 - 0.005},      // quiet: until half a refresh before due
        {0.1, 0.2, 0},                                // the frame itself took longer: none
        {0.05, 0.0, 0.05 - display / 2},              // a routine due sooner shortens the hold
    };
    for (const auto& c : cases)
        EXPECT_NEAR(HeldSeconds(c.interval, display, c.elapsed), c.held, 1e-9) << c.interval << " " << c.elapsed;
}
