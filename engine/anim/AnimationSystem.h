#pragma once
// Advances every shown Animator once a frame, in the Animate phase (after routines, before
// destroyed objects are removed).
#include <cstddef>

namespace engine {

class Application;
class Animator;

class AnimationSystem {
public:
    // Adds the frame hook; once per Application.
    static void Install(Application& app);
    // Advances every shown animator by dt seconds, in the order they were shown. Animators
    // shown during the pass start moving on the next one.
    static void AdvanceAll(float dt);
    static size_t ShownCount();
    // Whether every shown animator plays only loops (ambient motion).
    static bool OnlyLoopsPlaying();

private:
    friend class Animator;
    static void Register(Animator* animator);
    static void Unregister(Animator* animator);
};

inline void InstallAnimation(Application& app) { AnimationSystem::Install(app); }

}  // namespace engine
