/*
 * Plays a controller's states on a game object, one clip at a time. Showing resets the parameters
 * and enters a state; after that Advance moves the time, lets Step pose the object and fire
 * events, and changes state through TryTransition or a state's next index. Every change of state
 * goes through Enter, which rebinds the tracks and raises generation_. Hooks and events can hide,
 * destroy or redirect the animator in mid-call, so the code checks the generation, the alive token
 * and Stopped before going on.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Time.h"
#include "engine/scene/AssetRefCodec.h"

namespace engine {
namespace {

// Float frame times add up with rounding; a key or event this close counts as reached.
constexpr double kEps = 1e-5;
// State changes within one frame (clip ends, next states); stops zero-length cycles.
constexpr int kMaxHops = 8;
// Loops of a looping clip within one frame, for very short clips.
constexpr int kMaxWraps = 64;

}  // namespace

Animator::~Animator() {
    if (registered_) AnimationSystem::Unregister(this);
}

void Animator::Describe(ClassBuilder<Animator>& c) {
    c.Field("controller", &Animator::controller);
    c.Operation("Play", &Animator::Play);
    c.Operation("SetBoolTrue", &Animator::SetBoolTrue);
    c.Operation("SetBoolFalse", &Animator::SetBoolFalse);
    c.Operation("SetTrigger", &Animator::SetTrigger);
    c.Operation("ResetTrigger", &Animator::ResetTrigger);
}
TINY_CLASS(Animator);

// ---------------------------------------------------------------- lifetime

void Animator::OnShow() {
    if (!controller) {
        ReportOnce("controller", "has no controller");
        return;
    }
    // Like a freshly enabled Unity animator: parameters back to their starting values,
    // the default state from its beginning.
    values_.assign(controller->parameters.size(), 0);
    for (size_t i = 0; i < values_.size(); ++i)
        if (controller->parameters[i].type == AnimatorParameterType::Bool) values_[i] = controller->parameters[i].value;
    int state = controller->DefaultIndex();
    // Pending writes count only in the frame they were made in. They are laid over the starting
    // values in the order written, so the last write to a parameter wins.
    if (pendingFrame_ == Time::FrameCount()) {
        for (auto [i, v] : pendingValues_)
            if (static_cast<size_t>(i) < values_.size()) values_[i] = v;
        if (pendingState_ >= 0 && static_cast<size_t>(pendingState_) < controller->states.size()) state = pendingState_;
    }
    pendingValues_.clear();
    pendingState_ = -1;
    // Running and registered are set before Enter, because posing can switch objects off and so
    // bring on OnHide from inside it. Registering afterwards would leave a hidden animator in the
    // list.
    running_ = true;
    if (!registered_) {
        registered_ = true;
        AnimationSystem::Register(this);
    }
    if (state >= 0) Enter(state);
}

void Animator::OnHide() {
    running_ = false;
    if (registered_) {
        registered_ = false;
        AnimationSystem::Unregister(this);
    }
}

void Animator::OnDestroyed() { OnHide(); }

bool Animator::Stopped() const { return IsDestroyed() || !running_ || !IsShown(); }

// The controller may be replaced by code; a state or parameter list that no longer fits
// waits for the next show.
bool Animator::Usable() const {
    return controller && state_ >= 0 && static_cast<size_t>(state_) < controller->states.size() &&
           values_.size() == controller->parameters.size();
}

bool Animator::AboutToShow() const {
    GameObject* o = gameObject();
    return o && !IsShown() && !IsDestroyed() && o->ActiveInHierarchy() && Lifecycle::IsLive(o);
}

void Animator::ReportOnce(const std::string& key, const std::string& message) const {
    if (!reported_.insert(key).second) return;
    Log::Error("{}: Animator {}", gameObject() ? gameObject()->Path() : std::string("?"), message);
}

// ---------------------------------------------------------------- parameters and states

int Animator::Parameter(const std::string& name, AnimatorParameterType type, const char* what) const {
    int i = controller ? controller->FindParameter(name) : -1;
    if (i < 0) {
        ReportOnce("param:" + name, fmt::format("{}: there is no parameter \"{}\"", what, name));
        return -1;
    }
    if (controller->parameters[i].type != type) {
        ReportOnce("param:" + name, fmt::format("{}: the parameter \"{}\" is not a {}", what, name,
                                                type == AnimatorParameterType::Bool ? "bool" : "trigger"));
        return -1;
    }
    return i;
}

void Animator::WriteParameter(int index, char value) {
    if (index < 0) return;
    if (running_ && static_cast<size_t>(index) < values_.size()) {
        values_[index] = value;
    } else if (AboutToShow()) {
        // Writes left from an earlier frame are dropped before the frame number is renewed, or
        // OnShow would take them for new ones.
        if (pendingFrame_ != Time::FrameCount()) {
            pendingValues_.clear();
            pendingState_ = -1;
        }
        pendingFrame_ = Time::FrameCount();
        pendingValues_.emplace_back(index, value);
    }
    // Otherwise hidden: showing starts the parameters over anyway.
}

void Animator::SetBool(const std::string& name, bool value) {
    WriteParameter(Parameter(name, AnimatorParameterType::Bool, "SetBool"), value);
}

void Animator::SetTrigger(const std::string& name) {
    WriteParameter(Parameter(name, AnimatorParameterType::Trigger, "SetTrigger"), 1);
}

void Animator::ResetTrigger(const std::string& name) {
    WriteParameter(Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger"), 0);
}

bool Animator::GetBool(const std::string& name) const {
    int i = controller ? controller->FindParameter(name) : -1;
    return i >= 0 && static_cast<size_t>(i) < values_.size() &&
           controller->parameters[i].type == AnimatorParameterType::Bool && values_[i];
}

bool Animator::IsTriggerSet(const std::string& name) const {
    int i = controller ? controller->FindParameter(name) : -1;
    return i >= 0 && static_cast<size_t>(i) < values_.size() &&
           controller->parameters[i].type == AnimatorParameterType::Trigger && values_[i];
}

const std::string& Animator::CurrentState() const {
    static const std::string kNone;
    return controller && state_ >= 0 && static_cast<size_t>(state_) < controller->states.size()
               ? controller->states[state_].name
               : kNone;
}

bool Animator::IsPlaying(const std::string& state) const { return running_ && state_ >= 0 && CurrentState() == state; }

void Animator::Play(const std::string& state) {
    int i = controller ? controller->FindState(state) : -1;
    if (i < 0) {
        ReportOnce("state:" + state, "Play: there is no state \"" + state + "\"");
        return;
    }
    if (!running_ && AboutToShow()) {
        // Another component's show hook ran first: play this instead of the default state.
        if (pendingFrame_ != Time::FrameCount()) pendingValues_.clear();
        pendingFrame_ = Time::FrameCount();
        pendingState_ = i;
        return;
    }
    if (!running_) {
        // A hidden animator starts its default state when shown, so this would be lost.
        Log::Warning("{}: Animator Play(\"{}\") while hidden does nothing",
                     gameObject() ? gameObject()->Path() : std::string("?"), state);
        return;
    }
    Enter(i);
}

const AnimationClip* Animator::Clip() const {
    return controller && state_ >= 0 && static_cast<size_t>(state_) < controller->states.size()
               ? controller->states[state_].clip.Get()
               : nullptr;
}

// The order counts. state_ comes first because Bind and ApplyPose look the clip up through it, and
// generation_ goes up before the pose, which may run hooks that enter yet another state. No event
// fires here; eventsFromStart_ lets the first Step include those at time 0.
void Animator::Enter(int state) {
    state_ = state;
    time_ = 0;
    finished_ = false;
    eventsFromStart_ = true;
    ++generation_;
    Bind();
    ApplyPose(0);
}

// Transitions are tried in list order and the first that fits wins. A negative fromIndex fits any
// state, and a trigger and a bool on the same transition must both hold. True means that Enter has
// run, hooks included, so the caller must check that the animator still exists and runs.
bool Animator::TryTransition(bool atEnd) {
    for (const AnimatorTransition& t : controller->transitions) {
        if (t.fromIndex >= 0 && t.fromIndex != state_) continue;
        if (t.exitTime && !atEnd) continue;
        if (t.triggerIndex >= 0 && !values_[t.triggerIndex]) continue;
        if (t.boolIndex >= 0 && static_cast<bool>(values_[t.boolIndex]) != t.value) continue;
        // Back into the same state only on a trigger or a clip end; a standing flag would
        // restart it every frame.
        if (t.toIndex == state_ && t.triggerIndex < 0 && !t.exitTime) continue;
        // The trigger is spent before Enter, so that one set again by a hook during the new pose
        // isn't wiped.
        if (t.triggerIndex >= 0) values_[t.triggerIndex] = 0;
        Enter(t.toIndex);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- tracks

void Animator::Bind() {
    // bindings_ runs parallel to the clip's tracks, index for index. A track whose child isn't
    // found keeps an empty entry, which ApplyPose skips, so the later ones still line up.
    bindings_.clear();
    const AnimationClip* clip = Clip();
    if (!clip) {
        const AnimatorState& st = controller->states[state_];
        if (st.clip.IsSet()) ReportOnce("clip:" + st.clip.Name(), "the clip \"" + st.clip.Name() + "\" could not be loaded");
        return;
    }
    bindings_.resize(clip->Tracks().size());
    for (size_t i = 0; i < clip->Tracks().size(); ++i) {
        const AnimationTrack& track = clip->Tracks()[i];
        Binding& b = bindings_[i];
        GameObject* o = track.path.empty() ? gameObject() : gameObject()->Find(track.path);
        if (!o) {
            ReportOnce("path:" + clip->Name() + ":" + track.path,
                       fmt::format("clip \"{}\": there is no child \"{}\"", clip->Name(), track.path));
            continue;
        }
        b.object.Reset(o);
        // The slot's type decides which interface to look for, and the first component that
        // implements it is taken. The slot is a plain pointer, so b.component holds a handle
        // beside it that ApplyPose tests before using the slot.
        auto find = [&](auto*& slot, const char* what) {
            using T = std::remove_reference_t<decltype(*slot)>;
            for (auto& c : o->Components())
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    slot = t;
                    b.component.Reset(c.get());
                    return;
                }
            ReportOnce(fmt::format("target:{}:{}:{}", clip->Name(), track.path, what),
                       fmt::format("clip \"{}\": \"{}\" has no component with a {} to animate", clip->Name(),
                                   o->Path(), what));
        };
        switch (track.property) {
            case TrackProperty::Color:
            case TrackProperty::Alpha: find(b.color, "colour"); break;
            case TrackProperty::Sprite: find(b.sprite, "sprite"); break;
            case TrackProperty::Fill: find(b.fill, "fill amount"); break;
            default: break;
        }
    }
}

void Animator::ApplyPose(double time) {
    const AnimationClip* clip = Clip();
    if (!clip) return;
    float t = static_cast<float>(time);
    uint64_t generation = generation_;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        Binding& b = bindings_[i];
        GameObject* o = b.object.Get();
        if (!o) continue;
        const AnimationTrack& track = clip->Tracks()[i];
        bool needsComponent = track.property == TrackProperty::Color || track.property == TrackProperty::Alpha ||
                              track.property == TrackProperty::Sprite || track.property == TrackProperty::Fill;
        if (needsComponent && !b.component) continue;
        if (track.Stepped()) {
            int k = static_cast<int>(track.KeyAt(t));
            // A stepped key is applied when it comes into force and not again while it lasts, so
            // other code may change the sprite or active flag in between. Blended tracks are
            // written on each call.
            if (k == b.lastKey) continue;
            // Stored before the calls below, since a hook run by SetActive may enter another state
            // and rebuild bindings_, leaving b dangling. The loop stops on a changed generation
            // for the same reason.
            b.lastKey = k;
            if (track.property == TrackProperty::Sprite) {
                b.sprite->SetSpriteName(track.keys[k].text);
            } else {
                // Showing or hiding runs hooks, which may do anything to us.
                o->SetActive(track.keys[k].value[0] > 0.5f);
                if (Stopped() || generation != generation_) return;
            }
            continue;
        }
        float v[4];
        track.Sample(t, v);
        Transform& tr = o->transform;
        switch (track.property) {
            case TrackProperty::Position:
                tr.localPosition.x = v[0], tr.localPosition.y = v[1];
                if (track.hasZ) tr.localPosition.z = v[2];
                break;
            case TrackProperty::Scale:
                tr.localScale.x = v[0], tr.localScale.y = v[1];
                if (track.hasZ) tr.localScale.z = v[2];
                break;
            case TrackProperty::Rotation: tr.localRotation = v[0]; break;
            case TrackProperty::Color: b.color->SetColor({v[0], v[1], v[2], v[3]}); break;
            case TrackProperty::Alpha: {
                // The colour is read back so that only alpha changes. Tracks run in list order, so
                // an alpha track after a colour track overrides its alpha, and one before it is
                // overwritten.
                Color c = b.color->GetColor();
                c.a = v[0];
                b.color->SetColor(c);
                break;
            }
            case TrackProperty::Fill: b.fill->SetFillAmount(v[0]); break;
            default: break;
        }
    }
}

// ---------------------------------------------------------------- events

void Animator::FireEvent(const AnimationEvent& e) {
    GameObject* o = gameObject();
    // Found first and called after: the call may add components.
    Component* target = nullptr;
    for (auto& c : o->Components()) {
        const ClassInfo* info = c->Class();
        if (!info || (!e.component.empty() && info->name != e.component)) continue;
        if (info->FindOperation(e.operation)) {
            target = c.get();
            break;
        }
    }
    if (target) {
        CallOperation(*target, e.operation, e.arg);
        return;
    }
    OpArg flag;
    // The game object is not a component, so a SetActive without a component name is handled here,
    // after no component has claimed it.
    if (e.component.empty() && e.operation == "SetActive" && ConvertArg(e.arg, ArgKind::Bool, flag)) {
        o->SetActive(std::get<bool>(flag));
        return;
    }
    const AnimationClip* clip = Clip();
    ReportOnce("event:" + e.operation,
               fmt::format("clip \"{}\": the event at {}s calls {}, which no component here has",
                           clip ? clip->Name() : std::string("?"), e.time,
                           e.component.empty() ? e.operation : e.component + "." + e.operation));
}

// The pose is set before the events, so event code sees the object as it is at the new time. False
// means that the animator is gone, stopped or in another state, and the caller must not go on with
// the old one. The alive token is tested first because the other tests read members.
bool Animator::Step(double from, double to) {
    uint64_t generation = generation_;
    std::weak_ptr<bool> alive = AliveToken();
    time_ = to;
    ApplyPose(to);
    if (alive.expired() || Stopped() || generation != generation_) return false;
    const AnimationClip* clip = Clip();
    bool fromStart = eventsFromStart_;
    // Cleared before any event fires: an event that plays another state sets the flag again in
    // Enter, and clearing it later would lose that state's events at time 0.
    eventsFromStart_ = false;
    if (!clip) return true;
    // The clip outlives the loop: Advance holds its controller, which holds the clip.
    const std::vector<AnimationEvent>& events = clip->Events();
    for (const AnimationEvent& e : events) {
        // A range leaves out its start and includes its end, so an event on a boundary fires once:
        // Step(0, 0.5) fires one at 0.5 and Step(0.5, 1) doesn't. Right after a start or a wrap
        // the start counts too.
        bool after = fromStart ? e.time >= from - kEps : e.time > from + kEps;
        if (!after) continue;
        if (e.time > to + kEps) break;
        FireEvent(e);
        // The event may have hidden or destroyed the object, or played another state.
        if (alive.expired() || Stopped() || generation != generation_) return false;
    }
    return true;
}

void Animator::Advance(float dt) {
    if (!running_ || !Usable()) return;
    std::weak_ptr<bool> alive = AliveToken();
    // Kept for this call even if an event's code replaces the controller.
    AnimatorControllerPtr keep = controller;
    // finished_ lets exit-time transitions match for as long as an ended state is held. After a
    // change here the whole dt goes to the new state.
    if (TryTransition(finished_) && (alive.expired() || Stopped())) return;

    double real = dt;
    // Each hop plays one state, and a change of state carries the unused time into the next hop.
    // Usable is asked again because hooks may have replaced the controller.
    for (int hop = 0; hop < kMaxHops && !finished_ && Usable(); ++hop) {
        const AnimatorState& st = controller->states[state_];
        const AnimationClip* clip = Clip();
        const double length = clip ? clip->Length() : 0;
        const double speed = st.speed;
        double from = time_;
        double to = from + real * speed;
        real = 0;

        if (st.loop && length > 0) {
            bool switched = false;
            // Each round plays to the end of the clip and goes on from 0. With length 1, from 0.9
            // and to 1.2, it steps from 0.9 to 1, and the Step after the loop covers 0 to 0.2.
            for (int wrap = 0; to >= length - kEps; ++wrap) {
                if (!Step(from, length)) return;
                double over = std::max(0.0, to - length);
                if (TryTransition(true)) {
                    if (alive.expired() || Stopped()) return;
                    // Leftover clip time is turned back into seconds, as the next state has its
                    // own speed. Length 1 at speed 2, from 0.9 with 0.1 seconds, reaches 1.1 and
                    // passes on 0.05 seconds.
                    real = speed > 0 ? over / speed : 0;
                    switched = true;
                    break;
                }
                // Past kMaxWraps the whole loops still left are cut off by the remainder, and
                // their events don't fire.
                to = wrap < kMaxWraps ? over : std::fmod(over, length);
                from = 0;
                eventsFromStart_ = true;
            }
            if (switched) continue;
            Step(from, to);
            return;
        }

        bool ends = to >= length - kEps;
        double over = ends ? std::max(0.0, to - length) : 0;
        if (!Step(from, ends ? length : to)) return;
        if (!ends) return;
        // Set before the change of state, since Enter clears it again. If nothing follows it stays
        // set, the last pose is held, and later calls only look for a transition.
        finished_ = true;
        if (TryTransition(true) || (st.nextIndex >= 0 && (Enter(st.nextIndex), true))) {
            if (alive.expired() || Stopped()) return;
            real = speed > 0 ? over / speed : 0;
            continue;
        }
        return;
    }
}

}  // namespace engine

namespace engine {

bool Animator::OnlyLoops() const {
    // An animator that is finished or not running has no motion left to wait for, so it doesn't
    // count as busy.
    if (!running_ || finished_ || !controller || state_ < 0) return true;
    const auto& states = controller->states;
    return static_cast<size_t>(state_) < states.size() && states[state_].loop;
}

}  // namespace engine
