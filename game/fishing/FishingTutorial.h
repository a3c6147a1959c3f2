#pragma once
// The first visit to fishing: a scripted lesson. The bait is thrown when the player says so,
// a wait prompt comes and goes, a fish bites and stays on the hook until tapped, and the
// catch is always fish 0. No bait is spent.
#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "game/core/GameServices.h"

namespace game {

class FishingTutorial : public engine::Behaviour {
public:
    int tutorialStage = 0;
    engine::Ref<engine::GameObject> throwBaitTutorial;
    engine::Ref<engine::GameObject> LetWaitTutorial;
    engine::Ref<engine::GameObject> FishHookedTutorial;
    engine::Ref<engine::GameObject> newFishPopUp;
    engine::Ref<engine::GameObject> congratulationTutorial;
    engine::Ref<engine::GameObject> fishDetail;
    float timer = 0;
    engine::Ref<engine::Animator> anim;

    void NextStage() { ++tutorialStage; }
    // A tap on the water: the cast at the first prompt, the catch once the fish bites.
    void TapWater();

    // A lesson left before the catch starts again from the cast when it is opened again.
    void OnShow() override;
    void OnFrame() override;

    static void Describe(engine::ClassBuilder<FishingTutorial>& c);
private:
    // The record the lesson's first fish and its end go into, and the fishing stage's state.
    Uses<SavedRecord, Travel> uses_;
};

}  // namespace game
