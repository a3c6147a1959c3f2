/*
 * Runs coroutines of type Routine on the components of a small scene and checks where they pause,
 * on which frame they go on and what ends them early. The scene has two probes on separate
 * objects, so one owner can be hidden while the other carries on. The coroutines write texts such
 * as "tick@3" into the fixture's Trace, the tests move time with Frames, and comparing the texts
 * pins both order and frame. Routines hold the trace by pointer, so it must be alive whenever one
 * resumes.
 */
#include <gtest/gtest.h>

#include "engine/runtime/Time.h"
#include "engine/scene/Instantiate.h"
#include "support/EngineFixture.h"

using namespace engine;
using test::EngineTest;
using test::Probe;

namespace {

// Records the frame at which each step of a routine runs.
struct Trace {
    std::vector<std::string> steps;
    void Mark(const std::string& what) { steps.push_back(what + "@" + std::to_string(Time::FrameCount())); }
};

Routine WaitSeconds(Trace* t, double s) {
    t->Mark("start");
    co_await Seconds(s);
    t->Mark("resumed");
}

Routine Inner(Trace* t) {
    t->Mark("inner");
    co_await NextFrame();
    co_await NextFrame();
    t->Mark("inner-end");
}

Routine Outer(Probe* owner, Trace* t) {
    t->Mark("outer");
    // StartRoutine runs Inner at once up to its first wait, so "inner" is recorded before Outer
    // suspends on the returned handle.
    co_await owner->StartRoutine(Inner(t));
    t->Mark("outer-end");
}

// Has no end of its own, so a handle to it can report done only because something outside stopped
// it.
Routine Forever(Trace* t) {
    for (;;) {
        t->Mark("tick");
        co_await NextFrame();
    }
}

class RoutineTest : public EngineTest {
protected:
    RoutineTest() {
        LoadSceneText("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]},
                                           {"name": "B", "components": [{"type": "Probe", "label": "b"}]}]})");
        a = Get<Probe>("A");
        b = Get<Probe>("B");
    }
    Probe* a = nullptr;
    Probe* b = nullptr;
    Trace trace;
};

}  // namespace

TEST_F(RoutineTest, SecondsResumeOnTheFirstFrameAtOrPastTheTime) {
    Frames(1);  // frame 1, time 1/60
    RoutineHandle h = a->StartRoutine(WaitSeconds(&trace, 0.2));
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"start@1"})) << "runs at once up to its first wait";
    // Eleven frames later 11/60 = 0.183 s have passed, still short of 0.2.
    Frames(11);
    EXPECT_FALSE(h.IsDone());
    Frames(1);  // frame 13: 12 frames of 1/60 s after the start
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(trace.steps.back(), "resumed@13");
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    RoutineHandle outer = a->StartRoutine(Outer(a, &trace));
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"outer@0", "inner@0"}));
    Frames(1);
    EXPECT_FALSE(outer.IsDone());
    // Inner waits twice from frame 0, so it ends on frame 2, and Outer must go on within that same
    // frame.
    Frames(1);
    EXPECT_EQ(trace.steps, (std::vector<std::string>{"outer@0", "inner@0", "inner-end@2", "outer-end@2"}));
    EXPECT_TRUE(outer.IsDone());
}

TEST_F(RoutineTest, ARoutineEndsWhenItsOwnerIsHiddenDestroyedOrStopped) {
    RoutineHandle onA = a->StartRoutine(Forever(&trace));
    RoutineHandle onB = b->StartRoutine(Forever(&trace));
    Frames(1);
    // Hiding ends the routine inside this call: no frame runs before the check.
    Find("A")->SetActive(false);
    EXPECT_TRUE(onA.IsDone());
    EXPECT_FALSE(onB.IsDone());
    b->StopAllRoutines();
    EXPECT_TRUE(onB.IsDone());

    Find("A")->SetActive(true);
    RoutineHandle again = a->StartRoutine(Forever(&trace));
    Destroy(Find("A"));
    Frames(1);
    EXPECT_TRUE(again.IsDone());
    EXPECT_EQ(app->Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, AWaiterGoesOnWhenTheRoutineItAwaitsIsStopped) {
    RoutineHandle inner = b->StartRoutine(Forever(&trace));
    // The handle and the trace are parameters because those are copied into the coroutine's frame,
    // while captures would stay in the lambda object.
    auto outer = [](RoutineHandle h, Trace* t) -> Routine {
        co_await h;
        t->Mark("after");
    };
    RoutineHandle o = a->StartRoutine(outer(inner, &trace));
    Frames(1);
    EXPECT_FALSE(o.IsDone());
    Find("B")->SetActive(false);
    EXPECT_TRUE(o.IsDone());
    // No frame ran after the first, so the mark at frame 1 shows that the waiter resumed inside
    // SetActive.
    EXPECT_EQ(trace.steps.back(), "after@1");
}

TEST_F(RoutineTest, ARoutineCannotStartOnAHiddenObjectAndAnErrorInsideEndsOnlyThatRoutine) {
    Find("A")->SetActive(false);
    LogCapture log;
    RoutineHandle h = a->StartRoutine(Forever(&trace));
    EXPECT_TRUE(h.IsDone());
    EXPECT_TRUE(trace.steps.empty());
    EXPECT_TRUE(log.Contains("cannot start on a hidden object"));

    auto throws = []() -> Routine {
        // The wait puts the throw into a later frame, outside StartRoutine.
        co_await NextFrame();
        throw std::runtime_error("broken step");
    };
    RoutineHandle t = b->StartRoutine(throws());
    Frames(1);
    EXPECT_TRUE(t.IsDone());
    EXPECT_TRUE(log.Contains("broken step"));
}

// A routine polling on time (a pop-up watcher) leaves the screen quiet and says when it is
// due; one stepping frame by frame keeps every frame.
TEST_F(RoutineTest, OnlyRoutinesSteppingFrameByFrameKeepTheApplicationBusy) {
    EXPECT_FALSE(app->Busy());
    EXPECT_LT(app->SecondsToNextWake(), 0) << "nothing waits on time";
    RoutineHandle later = a->StartRoutine(WaitSeconds(&trace, 1.5));
    RoutineHandle soon = b->StartRoutine(WaitSeconds(&trace, 0.5));
    EXPECT_FALSE(app->Busy());
    EXPECT_NEAR(app->SecondsToNextWake(), 0.5, 1e-9) << "the soonest of the two";
    Frames(30);
    EXPECT_TRUE(soon.IsDone());
    // Thirty frames took 0.5 s, leaving 1.5 - 0.5 = 1.0 for the longer wait; the tolerance is
    // wider because the frame times are summed up.
    EXPECT_NEAR(app->SecondsToNextWake(), 1.0, 1e-6);

    RoutineHandle stepping = b->StartRoutine(Forever(&trace));
    EXPECT_TRUE(app->Busy());
    Find("B")->SetActive(false);
    EXPECT_FALSE(app->Busy()) << "a stopped routine steps no more";
    Frames(60);
    EXPECT_TRUE(later.IsDone());
    EXPECT_LT(app->SecondsToNextWake(), 0);
}
