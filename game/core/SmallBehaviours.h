#pragma once
// Small behaviours used on scene objects: hiding a list of objects, targets for animation
// events, a scrolling texture, the play-time counter, and developer-only controls.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "game/core/GameServices.h"

namespace game {

// Hides its objects when first run (and whenever an action calls Interupted).
class Interupt : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> interuptedObjects;
    void Interupted();
    void OnFirstRun() override { Interupted(); }
    static void Describe(engine::ClassBuilder<Interupt>& c);
};

// Operations for animation events on the object that plays the animation.
class AnimationController : public engine::Behaviour {
public:
    void SetActiveFalse();
    void UnWait();
    static void Describe(engine::ClassBuilder<AnimationController>& c);

private:
    // The hold on the island screen that UnWait lets go.
    Uses<Travel> uses_;
};

// Scrolls the texture of the object's sprite renderer (the sea).
class ScrollTex : public engine::Behaviour {
public:
    float ScrollX = 0.5f;
    float ScrollY = 0.5f;
    void OnFrame() override;
    static void Describe(engine::ClassBuilder<ScrollTex>& c);
};

// Counts the first hour of play, reporting each minute to analytics.
class TimerCounter : public engine::Behaviour {
public:
    void OnFrame() override;
    static void Describe(engine::ClassBuilder<TimerCounter>& c);

private:
    // The record that counts the minutes.
    Uses<SavedRecord> uses_;
};

// Shown only when the game runs with --dev: a player's game has no free-currency button.
class DeveloperOnly : public engine::Behaviour {
public:
    static inline bool enabled = false;
    void OnCreate() override;
    static void Describe(engine::ClassBuilder<DeveloperOnly>& c);
};

}  // namespace game
