#pragma once
// A timeline of property tracks and events, read from assets/anim/<Name>.anim.json
// (docs/animation.md). Clips are shared, read-only data; an Animator plays them.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Easing.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/scene/AssetIndex.h"

namespace engine {

enum class TrackProperty { Position, Scale, Rotation, Color, Alpha, Active, Sprite, Fill };

struct AnimationKey {
    float time = 0;
    Easing easing = Easing::Linear;  // towards the next key
    float value[4] = {0, 0, 0, 0};   // x y z / r g b a / the number / 0 or 1 for active
    std::string text;                // the sprite name
};

struct AnimationTrack {
    std::string path;  // child path from the animated object; "" is the object itself
    TrackProperty property = TrackProperty::Position;
    bool hasZ = false;  // position or scale keys gave a z; otherwise z is left alone
    std::vector<AnimationKey> keys;  // sorted by time

    // Active and sprite tracks jump from key to key.
    bool Stepped() const { return property == TrackProperty::Active || property == TrackProperty::Sprite; }
    // The key in force at time t (the last one at or before it; the first before it starts).
    size_t KeyAt(float t) const;
    // The blended value at time t, written into out[4].
    void Sample(float t, float out[4]) const;
};

struct AnimationEvent {
    float time = 0;
    std::string component;  // empty: the first component that has the operation
    std::string operation;
    OpArg arg;
};

class AnimationClip {
public:
    static constexpr AssetKind kKind = AssetKind::Anim;

    // Loads (once) and caches by name; nullptr, logged, when unknown or unreadable. A clip
    // with faulty tracks or events still loads without them, and each fault is logged.
    static std::shared_ptr<AnimationClip> Load(const std::string& name);
    // Reads a clip from JSON text; faults go to ctx (its file name is used in messages).
    static std::shared_ptr<AnimationClip> Parse(const std::string& name, const std::string& text, ReadContext& ctx);
    static void ClearCache();

    const std::string& Name() const { return name_; }
    float Length() const { return length_; }
    const std::vector<AnimationTrack>& Tracks() const { return tracks_; }
    const std::vector<AnimationEvent>& Events() const { return events_; }  // sorted by time

private:
    std::string name_;
    float length_ = 0;
    std::vector<AnimationTrack> tracks_;
    std::vector<AnimationEvent> events_;
};

}  // namespace engine

TINY_ENUM(engine::TrackProperty, {"position", 0}, {"scale", 1}, {"rotation", 2}, {"color", 3}, {"alpha", 4},
          {"active", 5}, {"sprite", 6}, {"fill", 7});
