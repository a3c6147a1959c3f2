/*
 * Implements independent components that the engine drives through its create, first-run and frame
 * hooks or through named operations. They share no state with one another; the hold on the island
 * and the play-time record are reached through uses_, and nothing is done there when it is empty.
 */
#include "game/core/SmallBehaviours.h"

#include "engine/core/Codecs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/services/Analytics.h"
#include "game/save/SaveManager.h"

namespace game {
using namespace engine;

void Interupt::Describe(ClassBuilder<Interupt>& c) {
    c.Field("interuptedObjects", &Interupt::interuptedObjects);
    c.Operation("Interupted", &Interupt::Interupted);
}
TINY_CLASS(Interupt);

void Interupt::Interupted() {
    for (const Ref<GameObject>& o : interuptedObjects)
        if (GameObject* g = o.Get()) g->SetActive(false);
}

void AnimationController::Describe(ClassBuilder<AnimationController>& c) {
    c.Operation("SetActiveFalse", &AnimationController::SetActiveFalse);
    c.Operation("UnWait", &AnimationController::UnWait);
}
TINY_CLASS(AnimationController);

void AnimationController::SetActiveFalse() { gameObject()->SetActive(false); }

// The hold is one flag, not a count, so this releases it whoever set it.
void AnimationController::UnWait() {
    if (uses_) uses_.Get<Travel>().HoldIsland(false);
}

void ScrollTex::Describe(ClassBuilder<ScrollTex>& c) {
    c.Field("ScrollX", &ScrollTex::ScrollX);
    c.Field("ScrollY", &ScrollTex::ScrollY);
}
TINY_CLASS(ScrollTex);

void ScrollTex::OnFrame() {
    if (auto* renderer = gameObject()->GetComponent<SpriteRenderer>()) {
        // The offset comes from total running time, not from adding up frames, so frame rate
        // doesn't change the speed: at ScrollX 0.5 it is 2.0 after 4 seconds.
        float t = static_cast<float>(Time::SinceStart());
        renderer->textureOffset = {t * ScrollX, t * ScrollY};
    }
}

void TimerCounter::Describe(ClassBuilder<TimerCounter>&) {}
TINY_CLASS(TimerCounter);

void TimerCounter::OnFrame() {
    if (!uses_) return;
    SaveManager::Data& d = uses_.Get<SavedRecord>().Record();
    if (d.playTimeSeconds >= 3600) return;
    d.playTimeSeconds += Time::DeltaTime();
    // At most one minute is counted per frame, each with its own event and save; the seconds in
    // between change only the record in memory.
    if (d.playTimeSeconds / 60 > d.playTimeMin) {
        ++d.playTimeMin;
        std::string minutes = std::to_string(d.playTimeMin);
        Analytics::Send("timer", {{"timer", minutes}});
        uses_.Get<SavedRecord>().Save();
        Log::Info("minutes played (counted up to an hour): {}", minutes);
    }
}

void DeveloperOnly::Describe(ClassBuilder<DeveloperOnly>&) {}
TINY_CLASS(DeveloperOnly);

// The flag is read once, at creation, so it must be set before the scene's objects are created.
void DeveloperOnly::OnCreate() {
    if (!enabled) gameObject()->SetActive(false);
}

}  // namespace game
