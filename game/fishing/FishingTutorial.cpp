/*
 * Plays the scripted fishing lesson as a state machine on tutorialStage. Taps move it from 0 to 1
 * and from 4 to 5; OnFrame makes the other steps, by time or at once. Stages 2 to 4 share one
 * timer, which is set to zero on entering each of them. Stage 5 gives the fish, records the lesson
 * as done and moves to 6, where nothing more happens.
 */
#include "game/fishing/FishingTutorial.h"

#include "engine/core/Codecs.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetRefCodec.h"
#include "game/core/Show.h"
#include "game/save/SaveManager.h"

namespace game {
using namespace engine;

void FishingTutorial::Describe(ClassBuilder<FishingTutorial>& c) {
    c.Field("tutorialStage", &FishingTutorial::tutorialStage);
    c.Field("throwBaitTutorial", &FishingTutorial::throwBaitTutorial);
    c.Field("LetWaitTutorial", &FishingTutorial::LetWaitTutorial);
    c.Field("FishHookedTutorial", &FishingTutorial::FishHookedTutorial);
    c.Field("newFishPopUp", &FishingTutorial::newFishPopUp);
    c.Field("congratulationTutorial", &FishingTutorial::congratulationTutorial);
    c.Field("fishDetail", &FishingTutorial::fishDetail);
    c.Field("anim", &FishingTutorial::anim);
    c.Operation("NextStage", &FishingTutorial::NextStage);
    c.Operation("TapWater", &FishingTutorial::TapWater);
}
TINY_CLASS(FishingTutorial);

namespace {
constexpr float kBiteAfterSeconds = 4.0f;  // in stage 4, the wait before the fish bites
}

// Taps during the throw and the waiting prompt are ignored. In stage 4 the same time limit that
// shows the bite opens the tap, so the player cannot catch a fish before it appears.
void FishingTutorial::TapWater() {
    if (tutorialStage == 0 || (tutorialStage == 4 && timer >= kBiteAfterSeconds)) NextStage();
}

void FishingTutorial::OnShow() {
    // Stage 0 has nothing to undo. From 5 on the catch is due or done, and going back would play
    // the lesson again.
    if (tutorialStage < 1 || tutorialStage > 4) return;
    // The rod and its hints start over with the screen, so the lesson does too.
    tutorialStage = 0;
    timer = 0;
    Show(LetWaitTutorial, false);
    Show(FishHookedTutorial, false);
    if (Animator* a = anim.Get()) a->Play("Empty");
}

void FishingTutorial::OnFrame() {
    auto play = [this](const char* state) {
        if (Animator* a = anim.Get()) a->Play(state);
    };
    switch (tutorialStage) {
        case 0:
            if (GameObject* prompt = throwBaitTutorial.Get(); prompt && !prompt->ActiveInHierarchy()) prompt->SetActive(true);
            break;
        // Lasts a single frame, so the throw animation is started once and not on each frame.
        case 1:
            Show(throwBaitTutorial, false);
            play("FishingTutorial01");
            timer = 0;
            tutorialStage = 2;
            break;
        case 2:
            timer += Time::DeltaTime();
            // The prompt appears 2 seconds after the cast and goes 2 seconds later; the bite
            // follows after 4 more, about 8 seconds in all.
            if (timer >= 2.0f) {
                Show(LetWaitTutorial, true);
                timer = 0;
                tutorialStage = 3;
            }
            break;
        case 3:
            timer += Time::DeltaTime();
            if (timer >= 2.0f) {
                Show(LetWaitTutorial, false);
                timer = 0;
                tutorialStage = 4;
            }
            break;
        case 4:
            // The timer is not reset on the bite: it runs on past the limit, and TapWater depends
            // on that to accept the tap however late it comes.
            timer += Time::DeltaTime();
            if (timer >= kBiteAfterSeconds) {
                // Held in the bite until the tap, rather than restarted every frame.
                if (Animator* a = anim.Get(); a && a->CurrentState() != "FishingTutorial02") play("FishingTutorial02");
                Show(FishHookedTutorial, true);
            }
            break;
        case 5:
            play("FishingTutorial04");
            Show(FishHookedTutorial, false);
            Show(fishDetail, true);
            Show(newFishPopUp, true);
            if (uses_) {
                SavedRecord& saved = uses_.Get<SavedRecord>();
                SaveManager::AddFish(saved.Record(), 0);
                saved.Record().fishingTutorialPart02Completed = true;
                // Kept at once: a quit before any later save must not bring the lesson back.
                saved.Save();
            }
            Show(congratulationTutorial, true);
            if (uses_) uses_.Get<Travel>().SetFishingOpen(false);
            // Leaving stage 5 in the same frame keeps the fish from being added and the record
            // saved again on the next one.
            tutorialStage = 6;
            break;
        default:
            break;
    }
}

}  // namespace game
