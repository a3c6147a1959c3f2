#pragma once
// Plays the states of a controller on its object: one state at a time, moving between them
// by flags, triggers and clip ends, writing the tracks' values and firing the clips' events
// (docs/animation.md). Advanced once a frame by the AnimationSystem.
//
//   {"type": "Animator", "controller": {
//      "states": [{"name": "PopIn", "clip": "PopIn", "next": "Idle"}, {"name": "Idle", "clip": "Idle", "loop": true}],
//      "parameters": [{"name": "Close", "type": "trigger"}],
//      "transitions": [{"from": "any", "to": "Vanish", "trigger": "Close"}]}}
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Animatable.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

class Animator : public Component {
public:
    AnimatorControllerPtr controller;

    Animator() = default;
    // Instantiate copies the controller; the copy plays from its own start.
    Animator(const Animator& other) : Component(other), controller(other.controller) {}
    ~Animator() override;

    // Restarts the state at time 0.
    void Play(const std::string& state);
    void SetBool(const std::string& name, bool value);
    void SetBoolTrue(const std::string& name) { SetBool(name, true); }
    void SetBoolFalse(const std::string& name) { SetBool(name, false); }
    // Stays set until a transition uses it or it is reset.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    bool GetBool(const std::string& name) const;
    bool IsTriggerSet(const std::string& name) const;
    // The state entered last (kept while hidden); empty before the first.
    const std::string& CurrentState() const;
    // The playhead in the current state's clip, in clip seconds (within the loop for looping clips).
    float StateTime() const { return static_cast<float>(time_); }
    // Running (the object is shown) and in that state, including holding its last frame.
    bool IsPlaying(const std::string& state) const;
    // A non-looping clip reached its end and holds its last frame.
    bool IsFinished() const { return finished_; }
    bool IsRunning() const { return running_; }
    // Nothing but a loop plays (or nothing at all): motion a quiet screen may show at a
    // lower frame rate.
    bool OnlyLoops() const;

    // Moves the playhead dt seconds on (times the state's speed). Called once a frame.
    void Advance(float dt);

    void OnShow() override;
    void OnHide() override;
    void OnDestroyed() override;

    static void Describe(ClassBuilder<Animator>& c);

private:
    // Where one track of the current clip writes.
    struct Binding {
        Ref<GameObject> object;
        Ref<Component> component;  // owner of the interface below, for colour, sprite and fill
        ColorTarget* color = nullptr;
        SpriteTarget* sprite = nullptr;
        FillTarget* fill = nullptr;
        int lastKey = -1;  // stepped tracks write only when their key changes
    };

    const AnimationClip* Clip() const;
    void Enter(int state);
    void Bind();
    void ApplyPose(double t);
    // Sets the playhead to `to`, writes the pose and fires the events passed since `from`.
    // False when the advance must end: the object was hidden or destroyed, or the state changed.
    bool Step(double from, double to);
    void FireEvent(const AnimationEvent& event);
    bool TryTransition(bool atEnd);
    bool Stopped() const;
    bool Usable() const;
    // Being shown right now, but this component's own show hook has not run yet (another
    // component's show hook is calling us).
    bool AboutToShow() const;
    int Parameter(const std::string& name, AnimatorParameterType type, const char* what) const;
    void WriteParameter(int index, char value);
    void ReportOnce(const std::string& key, const std::string& message) const;

    int state_ = -1;
    double time_ = 0;
    bool running_ = false;
    bool registered_ = false;
    bool finished_ = false;
    bool eventsFromStart_ = true;  // the next step also fires events at its start time
    uint64_t generation_ = 0;      // counts state entries, so an event that changes state is noticed
    uint64_t shownInPass_ = 0;     // shown during that animation pass: moves from the next one
    std::vector<char> values_;     // bools and set triggers, by parameter index
    // Calls made while about to show, applied when shown (that frame only).
    int pendingState_ = -1;
    std::vector<std::pair<int, char>> pendingValues_;
    uint64_t pendingFrame_ = 0;
    std::vector<Binding> bindings_;
    mutable std::set<std::string> reported_;

    friend class AnimationSystem;
};

}  // namespace engine
