/*
 * Keeps a list of the shown animators and moves them on once per frame. Animators add and remove
 * themselves through Register and Unregister; the list holds raw pointers, so an animator must
 * leave it before it dies. Each pass is numbered and works on a copy made of weak handles.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

struct Registry {
    std::vector<Animator*> shown;  // in the order they were shown
    std::vector<Ref<Animator>> pass;  // reused each frame
    uint64_t passNumber = 0;
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

}  // namespace

void AnimationSystem::Install(Application& app) {
    app.AddHook(FramePhase::Animate, [] { AdvanceAll(Time::DeltaTime()); });
    app.AddBusyCheck([] { return !OnlyLoopsPlaying(); });
}

bool AnimationSystem::OnlyLoopsPlaying() {
    const auto& shown = TheRegistry().shown;
    return std::all_of(shown.begin(), shown.end(), [](const Animator* a) { return a->OnlyLoops(); });
}

void AnimationSystem::AdvanceAll(float dt) {
    Registry& r = TheRegistry();
    ++r.passNumber;
    if (r.shown.empty()) return;
    // Events may show, hide or destroy animators while we go; weak handles notice.
    std::vector<Ref<Animator>> pass = std::move(r.pass);
    pass.clear();
    pass.reserve(r.shown.size());
    for (Animator* a : r.shown) pass.emplace_back(a);
    // An animator hidden and shown again during this pass is back in the list but carries this
    // pass's number, so it is skipped: one registered in pass 5 first moves in pass 6.
    for (Ref<Animator>& ref : pass)
        if (Animator* a = ref.Get(); a && a->registered_ && a->shownInPass_ != r.passNumber) a->Advance(dt);
    pass.clear();
    // Hands the emptied buffer back so that its capacity serves the next frame.
    r.pass = std::move(pass);
}

size_t AnimationSystem::ShownCount() { return TheRegistry().shown.size(); }

void AnimationSystem::Register(Animator* animator) {
    Registry& r = TheRegistry();
    animator->shownInPass_ = r.passNumber;
    r.shown.push_back(animator);
}

void AnimationSystem::Unregister(Animator* animator) {
    auto& shown = TheRegistry().shown;
    if (auto it = std::find(shown.begin(), shown.end(), animator); it != shown.end()) shown.erase(it);
}

}  // namespace engine
