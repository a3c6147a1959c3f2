/*
 * Runs the frame loop and owns the queues that let objects change while it walks them. RunFrame
 * polls the platform, delivers notices, makes first runs, updates components and steps routines,
 * then carries out destruction and scene requests before drawing. Requests made by callbacks
 * gather in vectors that are moved out before being walked, so a callback may queue more without
 * disturbing the loop in progress. The constructor publishes this application's services as the
 * current ones, and the destructor withdraws them once the scenes are gone.
 */
#include "engine/runtime/Application.h"

#include <algorithm>
#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {
Application* gApp = nullptr;

// Visits a parent before its children; an inactive object hides its whole subtree. The child lists
// are walked live, so f must not change them, which is why callers only collect here and make
// their calls afterwards.
template <typename F>
void ForEachActive(GameObject* o, F& f) {
    if (!o->ActiveSelf()) return;
    f(o);
    for (auto& child : o->Children()) ForEachActive(child.get(), f);
}
}  // namespace

Application::Application(std::unique_ptr<Platform> platform)
    : platform_(platform ? std::move(platform) : std::make_unique<HeadlessPlatform>()) {
    gApp = this;
    Lifecycle::SetHost(this);
    RoutineScheduler::SetCurrent(&routines_);
    Input::SetCurrent(&input_);
    Clock::SetCurrent(&clock_);
    SceneManager::SetCurrent(&scenes_);
    // Time is static, so it is reset for each new application.
    Time::deltaTime_ = 0;
    Time::sinceStart_ = 0;
    Time::frameCount_ = 0;
}

Application::~Application() {
    // Scenes go first, while hooks can still reach the engine.
    scenes_.UnloadAll();
    routines_.StopAll();
    // Frees whatever the unload buried, while the services are still set.
    graveyard_.clear();
    SceneManager::SetCurrent(nullptr);
    Clock::SetCurrent(nullptr);
    Input::SetCurrent(nullptr);
    RoutineScheduler::SetCurrent(nullptr);
    Lifecycle::SetHost(nullptr);
    if (gApp == this) gApp = nullptr;
}

Application* Application::Current() { return gApp; }

void Application::AddHook(FramePhase phase, std::function<void()> hook) { hooks_.emplace_back(phase, std::move(hook)); }

double Application::RunWakers() {
    // -1 means nobody asked: answers of -1, 5 and 2 give 2. Every waker is called whatever the
    // others answer, as the call itself does the due work.
    double soonest = -1;
    for (auto& waker : wakers_)
        if (double s = waker(); s >= 0 && (soonest < 0 || s < soonest)) soonest = s;
    return soonest;
}

void Application::AtFrameEnd(void (*work)()) {
    if (std::find(frameEndWork_.begin(), frameEndWork_.end(), work) == frameEndWork_.end()) frameEndWork_.push_back(work);
}

void Application::RunFrameEndWork() {
    // Work may queue more work, so this repeats until none is left. Each batch is moved out first,
    // which also lets a function be queued again while it runs; one that always requeues itself
    // would never let the frame end.
    while (!frameEndWork_.empty()) {
        std::vector<void (*)()> work = std::move(frameEndWork_);
        frameEndWork_.clear();
        for (auto* w : work) w();
    }
}

bool Application::Busy() const {
    if (moving_ || routines_.Stepping() || scenes_.HasPendingRequests()) return true;
    return std::any_of(busyChecks_.begin(), busyChecks_.end(), [](const auto& check) { return check(); });
}

double Application::SecondsToNextWake() const {
    // A routine due at 12 when the time is 10.5 gives 1.5; an overdue one gives 0, since a
    // negative result means none waits.
    double at = routines_.NextWakeTime();
    return at < 0 ? -1 : std::max(0.0, at - Time::SinceStart());
}

void Application::RunHooks(FramePhase phase) {
    // Hooks of a phase run in the order they were added. The vector is walked in place, so a hook
    // must not add another.
    for (auto& [p, hook] : hooks_)
        if (p == phase) hook();
}

void Application::RunFrame() {
    platform_->PollEvents(*this);
    // Cleared once a frame, so a mark made during the updates lasts until Present asks Busy.
    moving_ = false;
    auto start = std::chrono::steady_clock::now();
    double dt = platform_->FrameSeconds();
    Time::deltaTime_ = static_cast<float>(dt);
    Time::sinceStart_ += dt;
    ++Time::frameCount_;
    clock_.Advance(dt);
    routines_.SetClock(Time::frameCount_, Time::sinceStart_);

    inFrame_ = true;
    DeliverNotices();
    RunFirstRuns();
    RunUpdates();
    routines_.Tick(Time::frameCount_, Time::sinceStart_);
    RunHooks(FramePhase::Animate);
    // Comes before the frame-end work and the render hooks, so both find the scenes with this
    // frame's destroyed objects gone.
    EndOfFrame();
    inFrame_ = false;
    RunFrameEndWork();
    auto updated = std::chrono::steady_clock::now();
    RunHooks(FramePhase::Render);
    platform_->Present(*this);
    auto rendered = std::chrono::steady_clock::now();
    times_.update = std::chrono::duration<double>(updated - start).count();
    times_.render = std::chrono::duration<double>(rendered - updated).count();
    RunHooks(FramePhase::AfterFrame);
    // Pointer edges last one frame; input fed before the next frame starts anew.
    input_.BeginFrame();
}

void Application::RunFrames(int count) {
    for (int i = 0; i < count && !quit_; ++i) RunFrame();
}

void Application::Run(const std::function<void()>& beforeFrame) {
    while (!quit_) {
        if (beforeFrame) beforeFrame();
        if (quit_) break;
        RunFrame();
    }
}

void Application::DeliverNotices() {
    if (notices_.empty()) return;
    // A notice posted by a handler lands in the emptied queue and waits for the next delivery.
    std::vector<Notice> notices = std::move(notices_);
    notices_.clear();
    for (Notice n : notices) {
        // Targets are gathered as Refs before any handler runs, because a handler may destroy or
        // hide components still to come; each is checked again before its call.
        std::vector<Ref<Component>> targets;
        auto collect = [&](GameObject* o) {
            for (auto& c : o->Components())
                if (c->IsShown()) targets.emplace_back(c.get());
        };
        for (auto& scene : scenes_.Scenes())
            if (scene->IsLive())
                for (auto& root : scene->Roots()) ForEachActive(root.get(), collect);
        for (auto& t : targets)
            if (Component* c = t.Get(); c && c->IsShown()) c->OnNotice(n);
        RunFrameEndWork();
        // Services last: going to the background, the store checkpoints what the game saved.
        for (auto& l : noticeListeners_) l(n);
    }
}

void Application::RunFirstRuns() {
    if (firstRuns_.empty()) return;
    // Components queued by a first run wait for the next pass, as do hidden ones put back below.
    std::vector<Ref<Component>> due = std::move(firstRuns_);
    firstRuns_.clear();
    for (auto& ref : due) {
        Component* c = ref.Get();
        if (!c || c->firstRunDone_) continue;
        if (!c->shown_) {
            firstRuns_.push_back(ref);  // hidden before its first frame: runs first when shown
            continue;
        }
        // Set before the call, so a component queued again from within its own first run is not
        // run twice.
        c->firstRunDone_ = true;
        c->firstRunQueued_ = false;
        c->OnFirstRun();
    }
}

void Application::RunUpdates() {
    updateList_.clear();
    // Requiring firstRunDone_ means OnFrame cannot come before OnFirstRun.
    auto collect = [this](GameObject* o) {
        for (auto& c : o->Components())
            if (c->firstRunDone_ && c->shown_) updateList_.push_back(c.get());
    };
    for (auto& scene : scenes_.Scenes())
        if (scene->IsLive())
            for (auto& root : scene->Roots()) ForEachActive(root.get(), collect);
    // Components destroyed or hidden during this loop are skipped; their memory lives
    // until the end of the frame.
    for (Component* c : updateList_)
        if (!c->IsDestroyed() && c->shown_) c->OnFrame();
}

void Application::EndOfFrame() {
    // Destroying an object may queue others, so this repeats until the queue stays empty.
    while (!destroyQueue_.empty()) {
        std::vector<Ref<GameObject>> queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : queue)
            if (GameObject* o = ref.Get()) Lifecycle::DestroyNow(o);
    }
    scenes_.ProcessRequests();
    // Last, since the steps above may bury objects, and after RunUpdates has finished with the raw
    // pointers in updateList_.
    graveyard_.clear();
}

void Application::QueueFirstRun(Component* component) { firstRuns_.emplace_back(component); }

void Application::StopRoutinesOf(Component* component) { routines_.StopAllOf(component); }

// Held as a Ref, so an object already gone by the end of the frame is skipped.
void Application::QueueDestroy(GameObject* object) { destroyQueue_.emplace_back(object); }

// Takes ownership to keep the memory alive until EndOfFrame, so pointers still held by the update
// loop can be tested.
void Application::Bury(std::unique_ptr<GameObject> object) { graveyard_.push_back(std::move(object)); }

}  // namespace engine
