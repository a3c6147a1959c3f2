/*
 * Runs coroutines step by step on the frame loop's thread of control. Start takes the coroutine
 * frame out of its Routine, ties it to a shared RoutineState and runs it to its first wait. Each
 * awaiter writes what it waits for into that state, and Tick resumes those that are due. Finish
 * destroys the frame and at once resumes whoever awaited it. A current scheduler must be set
 * before a routine awaits NextFrame or Seconds.
 */
#include "engine/runtime/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"

namespace engine {
namespace {
RoutineScheduler* gScheduler = nullptr;
// Time comparisons allow for the rounding of summed frame times (12 × 1/60 s is 0.2 s).
constexpr double kTimeSlack = 1e-6;
}  // namespace

// The error ends here: the coroutine goes on to its final suspension, so it counts as ended and
// its waiters continue.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("a timed sequence stopped on an error: {}", e.what());
    } catch (...) {
        Log::Error("a timed sequence stopped on an unknown error");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        // Emptying the source leaves the frame with one owner, so it is destroyed once.
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void RoutineHandle::await_suspend(std::coroutine_handle<Routine::promise_type> waiter) const {
    RoutineState* w = waiter.promise().state;
    w->wait = WaitKind::Routine;
    // Shared ownership keeps the awaited state readable after the scheduler has dropped it.
    w->waitingOn = state_;
}

void NextFrameAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::NextFrame;
    s->wakeFrame = RoutineScheduler::Current()->Frame() + 1;
}

void SecondsAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineState* s = h.promise().state;
    s->wait = WaitKind::Seconds;
    s->wakeTime = RoutineScheduler::Current()->Time() + seconds;
}

RoutineScheduler* RoutineScheduler::Current() { return gScheduler; }
void RoutineScheduler::SetCurrent(RoutineScheduler* s) { gScheduler = s; }

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    // Takes the frame from the parameter, whose destructor would otherwise destroy it when Start
    // returns.
    auto handle = routine.Release();
    if (!handle) return RoutineHandle();
    if (owner && (owner->IsDestroyed() || !owner->gameObject() || !owner->gameObject()->ActiveInHierarchy())) {
        Log::Warning("{}: a timed sequence cannot start on a hidden object",
                     owner->gameObject() ? owner->gameObject()->Path() : std::string("?"));
        handle.destroy();
        // An empty handle reports itself done, so awaiting a refused start continues without
        // suspending.
        return RoutineHandle();
    }
    auto state = std::make_shared<RoutineState>();
    state->handle = handle;
    state->owner = owner;
    if (owner) state->ownerAlive = owner->AliveToken();
    // Must be set before the first Resume, since the awaiters reach the state through this
    // pointer.
    handle.promise().state = state.get();
    routines_.push_back(state);
    Resume(state);
    return RoutineHandle(state);
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->done) return;
    // Cleared before resuming, because the body sets its next wait while it runs.
    state->wait = WaitKind::None;
    state->waitingOn.reset();
    state->running = true;
    state->handle.resume();
    state->running = false;
    // The frame is suspended again here, so a stop requested during the run can now be carried
    // out.
    if (state->handle.done() || state->stopRequested) Finish(state);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& state) {
    if (state->done) return;
    state->done = true;
    // A routine may stop itself, directly or through its owner. Its frame cannot be destroyed
    // while it executes, so the request is noted and Resume finishes the job.
    if (state->running) {
        state->stopRequested = true;  // destroyed once it suspends
        state->done = false;
        return;
    }
    state->handle.destroy();
    state->handle = {};
    // Whoever awaited this routine goes on now.
    for (auto& other : std::vector<std::shared_ptr<RoutineState>>(routines_)) {
        // The loop walks a copy because a resumed waiter may start routines and make routines_
        // reallocate.
        if (!other->done && other->wait == WaitKind::Routine && other->waitingOn == state) Resume(other);
    }
}

void RoutineScheduler::StopAllOf(Component* owner) {
    std::vector<std::shared_ptr<RoutineState>> stopping;
    for (auto& s : routines_)
        if (s->owner == owner && !s->done) {
            // All are flagged before any is finished: finishing one may resume another that
            // awaited it, and the flag makes Resume end that one at its next suspension.
            s->stopRequested = true;
            stopping.push_back(s);
        }
    for (auto& s : stopping) Finish(s);
}

void RoutineScheduler::StopAll() {
    std::vector<std::shared_ptr<RoutineState>> all = routines_;
    for (auto& s : all) s->stopRequested = true;
    for (auto& s : all) Finish(s);
    std::erase_if(routines_, [](auto& s) { return s->done; });
}

void RoutineScheduler::Tick(uint64_t frame, double time) {
    frame_ = frame;
    time_ = time;
    // Routines started during this loop have already run to their first wait and are first checked
    // on the next Tick.
    std::vector<std::shared_ptr<RoutineState>> snapshot = routines_;
    for (auto& s : snapshot) {
        if (s->done || s->running) continue;
        // The owner may already be gone, so only the weak token is examined and the pointer is not
        // followed.
        if (s->owner && s->ownerAlive.expired()) {
            s->stopRequested = true;
            Finish(s);
            continue;
        }
        bool due = false;
        switch (s->wait) {
            case WaitKind::NextFrame: due = frame >= s->wakeFrame; break;
            case WaitKind::Seconds: due = time + kTimeSlack >= s->wakeTime; break;
            case WaitKind::Routine: due = !s->waitingOn || s->waitingOn->done; break;
            case WaitKind::None: due = false; break;
        }
        if (due) Resume(s);
    }
    // Ended entries are dropped after the loop; until then the counts and queries skip them by
    // their done flag.
    std::erase_if(routines_, [](auto& s) { return s->done; });
}

size_t RoutineScheduler::RunningCount() const {
    return std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->done; });
}

bool RoutineScheduler::Stepping() const {
    return std::any_of(routines_.begin(), routines_.end(), [](auto& s) { return !s->done && s->wait == WaitKind::NextFrame; });
}

double RoutineScheduler::NextWakeTime() const {
    // Wake times are absolute frame times, so a negative value is free to mean none.
    double soonest = -1;
    for (auto& s : routines_)
        if (!s->done && s->wait == WaitKind::Seconds && (soonest < 0 || s->wakeTime < soonest)) soonest = s->wakeTime;
    return soonest;
}

}  // namespace engine
