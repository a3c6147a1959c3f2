#pragma once
// The new player's tutorial, in two parts over two starts of the game. Part 1 leads from
// the island into the build shop, has the first structure chosen and placed, marks itself
// done and restarts the game; part 2 runs on the next start, once no pop-up is waiting.
// The tutorial objects are children of the overlay; their buttons call these operations.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Routine.h"
#include "game/core/GameServices.h"

namespace game {

class TutorialScript : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> TutorialObject1;  // the welcome: leads into the shop
    engine::Ref<engine::GameObject> TutorialObject2;  // in the shop: choose the first structure
    engine::Ref<engine::GameObject> TutorialObject3;  // in build mode: tap a slot
    engine::Ref<engine::GameObject> ZoomToStuff;      // the highlight on the shop's first card
    engine::Ref<engine::GameObject> TutorialObject4;  // the first structure stands (shown by the shop)
    engine::Ref<engine::GameObject> Note;
    engine::Ref<engine::GameObject> TutorialObject5;  // part 2, once the screen is free
    engine::Ref<engine::GameObject> TutorialObject6;  // the end of the tutorial

    void EnterBuild();
    void SelectBuild();
    void TutorialPart1Completed();
    void RefreshGame();
    void TutorialPart2Completd();
    void SendTutorialEvent(const std::string& steps);
    // Part 2 has started but not yet greeted the player; the diary's first award waits for it.
    bool GreetingPending() const { return greetingPending_; }
    // A box of the first part is on screen: the diary's award waits for it rather than open
    // under it.
    bool StepShown() const;

    void OnFirstRun() override;

    static void Describe(engine::ClassBuilder<TutorialScript>& c);

private:
    engine::Routine ShowAfter(engine::Ref<engine::GameObject> object, double seconds);
    engine::Routine Part2();
    // Shows a step once the island is on screen and no pop-up of its own holds it.
    engine::Routine ShowWhenFree(engine::Ref<engine::GameObject> object);
    bool greetingPending_ = false;
    // This start went on from "Well done": its island set-up brought the first fluffies.
    bool resumedAfterBuilding_ = false;
    // The record of the tutorial's parts, the shop it leads into and the hold on the island, the island it waits for, and the shop, award and diary.
    Uses<SavedRecord, Travel, IslandOnScreen, SceneParts> uses_;
};

}  // namespace game
