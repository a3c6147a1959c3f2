#pragma once
// Timed sequences as C++20 coroutines. A routine runs at once up to its first wait:
//   co_await NextFrame();            // resumes on the next frame
//   co_await Seconds(0.5);           // resumes on the first frame at or past 0.5 s of frame time
//   co_await StartRoutine(Other());  // resumes when the other routine has ended
// A routine belongs to the behaviour that started it and ends when that behaviour's object
// is hidden or destroyed, or on StopAllRoutines(). Capture nothing by reference in a
// routine lambda: it outlives the call that made it.
#include "engine/runtime/Coroutine.h"
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Component;
struct RoutineState;

class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        RoutineState* state = nullptr;
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    std::coroutine_handle<promise_type> Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

private:
    std::coroutine_handle<promise_type> handle_;
};

// What a started routine is waiting for.
enum class WaitKind { None, NextFrame, Seconds, Routine };

struct RoutineState {
    std::coroutine_handle<Routine::promise_type> handle;
    Component* owner = nullptr;
    std::weak_ptr<bool> ownerAlive;
    WaitKind wait = WaitKind::None;
    uint64_t wakeFrame = 0;
    double wakeTime = 0;
    std::shared_ptr<RoutineState> waitingOn;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
};

// The handle StartRoutine returns: ask whether it has ended, or co_await it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsDone() const { return !state_ || state_->done; }

    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> waiter) const;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<RoutineState> state_;
};

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

struct SecondsAwaiter {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter NextFrame() { return {}; }
inline SecondsAwaiter Seconds(double s) { return {s}; }

// Owns every running routine; the frame loop calls Tick once a frame.
class RoutineScheduler {
public:
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void StopAllOf(Component* owner);
    void StopAll();
    // Resumes every routine whose wait is over.
    void Tick(uint64_t frame, double time);
    size_t RunningCount() const;
    // Whether a routine moves on frame by frame (waits on the next frame): what it animates
    // would stutter at a lower frame rate. One waiting on time says when instead.
    bool Stepping() const;
    // The frame time the soonest wait on time ends at; negative when none waits on time.
    double NextWakeTime() const;

    uint64_t Frame() const { return frame_; }
    double Time() const { return time_; }
    void SetClock(uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }

    static RoutineScheduler* Current();
    static void SetCurrent(RoutineScheduler* s);

private:
    void Resume(const std::shared_ptr<RoutineState>& state);
    void Finish(const std::shared_ptr<RoutineState>& state);
    std::vector<std::shared_ptr<RoutineState>> routines_;
    uint64_t frame_ = 0;
    double time_ = 0;
};

}  // namespace engine
