#pragma once
// The frame loop. One frame:
//   platform events -> input and notices; first-run calls due; every-frame updates of
//   active behaviours (scene load order, then hierarchy order); routines due; animators;
//   destroyed objects removed and scene requests carried out; layout and render; present.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/Platform.h"
#include "engine/runtime/Routine.h"
#include "engine/scene/SceneManager.h"

namespace engine {

class GameObject;

enum class FramePhase { Animate, Render, AfterFrame };

class Application : public ObjectHost {
public:
    explicit Application(std::unique_ptr<Platform> platform = nullptr);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Current();

    void RunFrame();
    void RunFrames(int count);
    // Runs frames until Quit; beforeFrame (if given) runs between frames and may quit too.
    void Run(const std::function<void()>& beforeFrame = {});
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    // A notice is delivered at the start of the next frame, to the components of active
    // objects and then to the listeners (engine services).
    void PostNotice(Notice notice) { notices_.push_back(notice); }
    // Delivers queued notices now: a platform about to sleep (minimised) lets the game save first.
    void DeliverPendingNotices() { DeliverNotices(); }
    void AddNoticeListener(std::function<void(Notice)> listener) { noticeListeners_.push_back(std::move(listener)); }
    void AddHook(FramePhase phase, std::function<void()> hook);
    // While the platform sleeps on events (minimised), each waker does what has come due and
    // returns the seconds it may sleep until the next (negative: nothing pending).
    void AddWaker(std::function<double()> waker) { wakers_.push_back(std::move(waker)); }
    // Runs the wakers; the shortest sleep they asked for, negative when none asked.
    double RunWakers();
    // Work gathered during a frame and done once at its end, before drawing (a save made
    // many times in a frame is written once); queued again only after it has run. Also done
    // before notices reach the services, so going to the background finds it done.
    void AtFrameEnd(void (*work)());
    // Whether something the player would see stutter is moving: a routine stepping frame by
    // frame, a scene loading, or a system's own check (an animation that is not a loop). A
    // window draws a quiet screen, where only ambient motion goes on, at a lower rate.
    bool Busy() const;
    // Seconds of frame time until a routine waiting on time is due; negative when none waits.
    double SecondsToNextWake() const;
    void AddBusyCheck(std::function<bool()> check) { busyChecks_.push_back(std::move(check)); }
    // Said by a behaviour moving something by its own code this frame (a heart flying): the
    // frame counts as busy.
    void MarkMoving() { moving_ = true; }
    // Whether the frame's updates are running (work asked for now can wait for its end).
    bool InFrame() const { return inFrame_; }

    // How long the last frame's parts took, in seconds (for --bench).
    struct FrameTimes {
        double update = 0;  // events to the end-of-frame work
        double render = 0;  // drawing and presenting
    };
    const FrameTimes& LastFrameTimes() const { return times_; }

    Platform& GetPlatform() { return *platform_; }
    Input& GetInput() { return input_; }
    Clock& GetClock() { return clock_; }
    SceneManager& Scenes() { return scenes_; }
    RoutineScheduler& Routines() { return routines_; }

    // ObjectHost
    void QueueFirstRun(Component* component) override;
    void StopRoutinesOf(Component* component) override;
    void QueueDestroy(GameObject* object) override;
    void Bury(std::unique_ptr<GameObject> object) override;

private:
    void DeliverNotices();
    void RunFirstRuns();
    void RunUpdates();
    void EndOfFrame();
    void RunHooks(FramePhase phase);
    void RunFrameEndWork();

    std::unique_ptr<Platform> platform_;
    Input input_;
    Clock clock_;
    RoutineScheduler routines_;
    SceneManager scenes_;
    std::vector<Ref<Component>> firstRuns_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<Component*> updateList_;
    std::vector<Notice> notices_;
    std::vector<std::function<void(Notice)>> noticeListeners_;
    std::vector<std::pair<FramePhase, std::function<void()>>> hooks_;
    std::vector<std::function<double()>> wakers_;
    FrameTimes times_;
    std::vector<void (*)()> frameEndWork_;
    std::vector<std::function<bool()>> busyChecks_;
    bool inFrame_ = false;
    bool moving_ = false;
    bool quit_ = false;
};

}  // namespace engine
