#pragma once
// The states of an Animator and the ways between them: written inline in the Animator's
// "controller" field, or shared by name from assets/anim/<Name>.animator.json
// (docs/animation.md). Read-only once loaded; animators share it.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/ClassRegistry.h"
#include "engine/scene/Template.h"

namespace engine {

struct AnimatorState {
    std::string name;
    AssetRef<AnimationClip> clip;
    bool loop = false;
    std::string next;  // where a non-looping clip goes when it ends; empty: hold the last frame
    float speed = 1;

    int nextIndex = -1;  // resolved

    static void Describe(RecordBuilder<AnimatorState>& r) {
        r.Field("name", &AnimatorState::name);
        r.Field("clip", &AnimatorState::clip);
        r.Field("loop", &AnimatorState::loop);
        r.Field("next", &AnimatorState::next);
        r.Field("speed", &AnimatorState::speed);
    }
};

enum class AnimatorParameterType { Bool, Trigger };

}  // namespace engine

// Before the records that read it.
TINY_ENUM(engine::AnimatorParameterType, {"bool", 0}, {"trigger", 1});

namespace engine {

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool value = false;  // a bool's starting value

    static void Describe(RecordBuilder<AnimatorParameter>& r) {
        r.Field("name", &AnimatorParameter::name);
        r.Field("type", &AnimatorParameter::type);
        r.Field("value", &AnimatorParameter::value);
    }
};

// Taken when every condition given holds: the trigger is set (and is then consumed), the
// bool has the value, and with exitTime the clip has reached its end.
struct AnimatorTransition {
    std::string from;  // a state name or "any"
    std::string to;
    std::string trigger;
    std::string boolName;
    bool value = true;
    bool exitTime = false;

    int fromIndex = -1;  // resolved; -1 is any state
    int toIndex = -1;
    int triggerIndex = -1;
    int boolIndex = -1;

    static void Describe(RecordBuilder<AnimatorTransition>& r) {
        r.Field("from", &AnimatorTransition::from);
        r.Field("to", &AnimatorTransition::to);
        r.Field("trigger", &AnimatorTransition::trigger);
        r.Field("bool", &AnimatorTransition::boolName);
        r.Field("value", &AnimatorTransition::value);
        r.Field("exitTime", &AnimatorTransition::exitTime);
    }
};

class AnimatorController {
public:
    static constexpr AssetKind kKind = AssetKind::Animator;

    std::vector<AnimatorState> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorTransition> transitions;

    static void Describe(RecordBuilder<AnimatorController>& r) {
        r.Field("states", &AnimatorController::states);
        r.Field("defaultState", &AnimatorController::defaultState);
        r.Field("parameters", &AnimatorController::parameters);
        r.Field("transitions", &AnimatorController::transitions);
    }

    // Loads (once) and caches by name; nullptr, logged, when unknown or damaged.
    static std::shared_ptr<const AnimatorController> Load(const std::string& name);
    // Reads an inline controller object; faults go to ctx with their JSON paths. Faulty
    // transitions are dropped; the rest still plays.
    static std::shared_ptr<AnimatorController> Read(const Json& j, ReadContext& ctx);
    static void ClearCache();

    const std::string& AssetName() const { return assetName_; }  // empty when inline
    int DefaultIndex() const { return defaultIndex_; }
    int FindState(const std::string& name) const;
    int FindParameter(const std::string& name) const;

private:
    // Names to indices, and the cross-checks a record reader cannot do.
    void Resolve(ReadContext& ctx);

    std::string assetName_;
    int defaultIndex_ = -1;
};

// The Animator's "controller" field: an inline object or the name of an animator asset.
using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

template <>
struct Codec<AnimatorControllerPtr> {
    static bool Read(const Json& j, AnimatorControllerPtr& out, ReadContext& ctx);
    static Json Write(const AnimatorControllerPtr& v, WriteContext& ctx);
    static void Visit(AnimatorControllerPtr&, RefVisitor&) {}
};

}  // namespace engine
