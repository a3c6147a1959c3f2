/*
 * Turns the JSON text of an animation clip into checked tracks and time-sorted events, and works
 * out a track's value at a given time. Loading goes by name through a shared map; on a miss the
 * asset text is parsed and the errors gathered on the way are reported together. Parsing settles
 * the clip's length first, because that bounds the times keys and events may have. A faulty key,
 * track or event is dropped and the rest kept. Tracks that come through have at least one key, in
 * time order, and the sampling code relies on both.
 */
#include "engine/anim/AnimationClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <map>

#include "engine/core/Codecs.h"
#include "engine/scene/ContentErrors.h"
#include "engine/scene/ContentJson.h"
#include "engine/runtime/Log.h"

namespace engine {
namespace {

// The map holds a strong reference to each clip, so a loaded clip stays in memory until
// ClearCache, even when nothing plays it.
std::map<std::string, std::shared_ptr<AnimationClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AnimationClip>> cache;
    return cache;
}

// Authored files: a misspelt member would otherwise be silently ignored.
void CheckMembers(const Json& j, std::initializer_list<const char*> allowed, ReadContext& ctx) {
    // The callers make sure j is an object first, since key() only works on object members. An
    // unknown member is reported but nothing is returned, so the track, key or event around it is
    // still read.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return it.key() == a; });
        if (!known) {
            ReadContext::Scope s(ctx, it.key());
            ctx.Error("no such member");
        }
    }
}

// Times past the end of the clip would never be reached.
bool ReadTime(const Json& j, const char* what, float end, float& out, ReadContext& ctx) {
    // When the clip has no usable length, end is the largest float, so the check against it lets
    // through any ordinary time.
    auto it = j.find("time");
    if (it == j.end()) {
        ctx.Error(fmt::format("{} needs a \"time\"", what));
        return false;
    }
    ReadContext::Scope s(ctx, "time");
    if (!Codec<float>::Read(*it, out, ctx)) return false;
    if (out < 0) {
        ctx.Error("a time is not negative");
        return false;
    }
    if (out > end) {
        ctx.Error(fmt::format("time {} is after the end of the clip ({})", out, end));
        return false;
    }
    return true;
}

// Fills key.value, or key.text for a sprite, in the layout the property calls for; false makes the
// caller drop the key. hasZ belongs to the whole track and is only ever raised here: one key with
// three numbers sets it for all the others.
bool ReadKeyValue(const Json& j, TrackProperty property, AnimationKey& key, bool& hasZ, ReadContext& ctx) {
    float* v = key.value;
    switch (property) {
        case TrackProperty::Position: {
            Vec3 p;
            if (!Codec<Vec3>::Read(j, p, ctx)) return false;
            hasZ = hasZ || j.size() == 3;
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
            return true;
        }
        case TrackProperty::Scale: {
            // A single number scales x and y alike and leaves hasZ alone: 1.5 becomes 1.5, 1.5, 1.
            if (j.is_number()) {
                float k = j.get<float>();
                v[0] = k, v[1] = k, v[2] = 1;
                return true;
            }
            Vec3 s;
            if (!Codec<Vec3>::Read(j, s, ctx)) {
                ctx.Error("a scale is a number or [x, y] or [x, y, z]");
                return false;
            }
            // With two numbers z must be the neutral 1, not 0, because another key of the track
            // may raise hasZ and bring z into use: [2, 3] becomes 2, 3, 1.
            if (j.size() == 3) hasZ = true;
            else s.z = 1;
            v[0] = s.x, v[1] = s.y, v[2] = s.z;
            return true;
        }
        case TrackProperty::Rotation:
        case TrackProperty::Alpha:
        case TrackProperty::Fill: return Codec<float>::Read(j, v[0], ctx);
        case TrackProperty::Color: {
            Color c;
            if (!Codec<Color>::Read(j, c, ctx)) return false;
            v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
            return true;
        }
        case TrackProperty::Active: {
            bool b = false;
            if (!Codec<bool>::Read(j, b, ctx)) return false;
            v[0] = b ? 1.0f : 0.0f;
            return true;
        }
        case TrackProperty::Sprite: {
            if (!Codec<std::string>::Read(j, key.text, ctx)) return false;
            if (!AssetIndex::Current().Has(AssetKind::Sprite, key.text)) {
                ctx.Error("there is no sprite named \"" + key.text + "\"");
                return false;
            }
            return true;
        }
    }
    return false;
}

// False drops the whole track, which happens for a bad path or property or when no key is left. A
// bad key is only skipped. The property has to be read before the keys, since it decides how each
// value is read.
bool ReadTrack(const Json& j, float end, AnimationTrack& track, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("a track is an object with \"property\" and \"keys\"");
        return false;
    }
    CheckMembers(j, {"path", "property", "keys"}, ctx);
    if (auto it = j.find("path"); it != j.end()) {
        ReadContext::Scope s(ctx, "path");
        if (!Codec<std::string>::Read(*it, track.path, ctx)) return false;
    }
    auto prop = j.find("property");
    if (prop == j.end()) {
        ctx.Error("a track needs a \"property\"");
        return false;
    }
    {
        ReadContext::Scope s(ctx, "property");
        if (!Codec<TrackProperty>::Read(*prop, track.property, ctx)) return false;
    }
    auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array() || keys->empty()) {
        ReadContext::Scope s(ctx, "keys");
        ctx.Error("a track needs a list of at least one key");
        return false;
    }
    ReadContext::Scope sk(ctx, "keys");
    for (size_t i = 0; i < keys->size(); ++i) {
        ReadContext::Scope si(ctx, std::to_string(i));
        const Json& k = (*keys)[i];
        if (!k.is_object()) {
            ctx.Error("a key is an object with \"time\" and \"value\"");
            continue;
        }
        CheckMembers(k, {"time", "value", "easing"}, ctx);
        AnimationKey key;
        if (!ReadTime(k, "a key", end, key.time, ctx)) continue;
        auto value = k.find("value");
        if (value == k.end()) {
            ctx.Error("a key needs a \"value\"");
            continue;
        }
        {
            ReadContext::Scope sv(ctx, "value");
            if (!ReadKeyValue(*value, track.property, key, track.hasZ, ctx)) continue;
        }
        if (auto e = k.find("easing"); e != k.end()) {
            ReadContext::Scope se(ctx, "easing");
            if (!Codec<Easing>::Read(*e, key.easing, ctx)) continue;
        }
        // Replaces any easing the file gave, so that an active value is not blended to something
        // between 0 and 1.
        if (track.Stepped()) key.easing = Easing::Step;
        // KeyAt's binary search needs sorted keys. The comparison is with the last key kept, so
        // times 0, 2, 1, 3 lose only the 1. Equal times pass, which lets a track jump at one
        // moment.
        if (!track.keys.empty() && key.time < track.keys.back().time) {
            ReadContext::Scope st(ctx, "time");
            ctx.Error(fmt::format("keys are in time order; {} comes after {}", key.time, track.keys.back().time));
            continue;
        }
        track.keys.push_back(std::move(key));
    }
    // Sample and the length calculation in Parse use the keys without checking for an empty list,
    // so a track without any must not get through.
    return !track.keys.empty();
}

bool ReadEvent(const Json& j, float end, AnimationEvent& event, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("an event is an object with \"time\" and \"call\"");
        return false;
    }
    CheckMembers(j, {"time", "call", "arg"}, ctx);
    if (!ReadTime(j, "an event", end, event.time, ctx)) return false;
    auto call = j.find("call");
    if (call == j.end() || !call->is_string() || call->get<std::string>().empty()) {
        ctx.Error("an event needs a \"call\": the name of an operation");
        return false;
    }
    std::string name = call->get<std::string>();
    // "Door.Open" splits at the first dot into component and operation, and both are checked
    // against the registry now. A name without a dot leaves the component empty and is not checked
    // here, as nothing says which component it is meant for.
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        event.component = name.substr(0, dot);
        event.operation = name.substr(dot + 1);
        ReadContext::Scope s(ctx, "call");
        const ClassInfo* info = ClassRegistry::Find(event.component);
        if (!info) {
            ctx.Error("there is no component type \"" + event.component + "\"");
            return false;
        }
        if (!info->FindOperation(event.operation)) {
            ctx.Error(event.component + " has no operation " + event.operation);
            return false;
        }
    } else {
        event.operation = name;
    }
    if (auto arg = j.find("arg"); arg != j.end()) {
        // The integer test comes before the general number test, which is true for integers as
        // well: 2 is stored as an int, 2.5 as a float. A null counts as no argument.
        if (arg->is_boolean()) event.arg = arg->get<bool>();
        else if (arg->is_number_integer()) event.arg = arg->get<int>();
        else if (arg->is_number()) event.arg = arg->get<float>();
        else if (arg->is_string()) event.arg = arg->get<std::string>();
        else if (!arg->is_null()) {
            ReadContext::Scope s(ctx, "arg");
            ctx.Error("an argument is an int, a number, a bool or a string");
            return false;
        }
    }
    return true;
}

}  // namespace

size_t AnimationTrack::KeyAt(float t) const {
    // upper_bound finds the first key later than t, and the one before it is in force. With keys
    // at 0, 1, 1, 2 and t = 1 it stops at index 3, so the result is 2, the later of the equal
    // pair.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const AnimationKey& k) { return time < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

// Needs at least one key. All four numbers are blended whatever the property; the ones it does not
// use are 0 in both keys and stay 0.
void AnimationTrack::Sample(float t, float out[4]) const {
    size_t i = KeyAt(t);
    const AnimationKey& a = keys[i];
    // Holds the first key's value before the track starts and the last key's value after it ends,
    // so there is always a next key below.
    if (i + 1 >= keys.size() || t <= a.time) {
        std::copy(a.value, a.value + 4, out);
        return;
    }
    const AnimationKey& b = keys[i + 1];
    float span = b.time - a.time;
    // The easing is that of the earlier key. For linear keys of 10 at time 1 and 20 at time 3, t =
    // 1.5 gives w = 0.25 and a value of 12.5. The span test keeps a zero span from being divided
    // by.
    float w = span > 0 ? Ease(a.easing, (t - a.time) / span) : 1;
    for (int c = 0; c < 4; ++c) out[c] = a.value[c] + (b.value[c] - a.value[c]) * w;
}

// Returns null only when the text is not valid JSON or not an object. Otherwise a clip comes back
// even if parts were dropped, so a caller has to look at ctx to learn of faults.
std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& name, const std::string& text, ReadContext& ctx) {
    const std::optional<Json> parsed = ParseContentJson(text, ctx);
    if (!parsed) return nullptr;
    const Json& j = *parsed;
    if (!j.is_object()) {
        ctx.Error("a clip is an object with \"length\", \"tracks\" and \"events\"");
        return nullptr;
    }
    CheckMembers(j, {"length", "tracks", "events"}, ctx);
    auto clip = std::make_shared<AnimationClip>();
    clip->name_ = name;

    bool lengthGiven = false;
    if (auto it = j.find("length"); it != j.end()) {
        ReadContext::Scope s(ctx, "length");
        if (Codec<float>::Read(*it, clip->length_, ctx)) {
            if (clip->length_ < 0) {
                ctx.Error("a length is not negative");
                // Treated as if no length was given; the fallback below takes a maximum starting
                // from this value, so it has to be 0 again.
                clip->length_ = 0;
            } else {
                lengthGiven = true;
            }
        }
    }

    const float end = lengthGiven ? clip->length_ : std::numeric_limits<float>::max();
    if (auto tracks = j.find("tracks"); tracks != j.end()) {
        ReadContext::Scope s(ctx, "tracks");
        if (!tracks->is_array()) ctx.Error("tracks are a list");
        else
            for (size_t i = 0; i < tracks->size(); ++i) {
                ReadContext::Scope si(ctx, std::to_string(i));
                AnimationTrack track;
                if (ReadTrack((*tracks)[i], end, track, ctx)) clip->tracks_.push_back(std::move(track));
            }
    }
    if (auto events = j.find("events"); events != j.end()) {
        ReadContext::Scope s(ctx, "events");
        if (!events->is_array()) ctx.Error("events are a list");
        else
            for (size_t i = 0; i < events->size(); ++i) {
                ReadContext::Scope si(ctx, std::to_string(i));
                AnimationEvent event;
                if (ReadEvent((*events)[i], end, event, ctx)) clip->events_.push_back(std::move(event));
            }
    }

    // Without a length the clip ends at its last key or event.
    if (!lengthGiven) {
        // back() is the latest key because keys are sorted. Tracks ending at 1.5 and 2 with an
        // event at 2.5 give a length of 2.5; with no tracks or events it stays 0.
        for (const AnimationTrack& t : clip->tracks_) clip->length_ = std::max(clip->length_, t.keys.back().time);
        for (const AnimationEvent& e : clip->events_) clip->length_ = std::max(clip->length_, e.time);
    }
    // Unlike keys, events may be listed in any order. The stable sort keeps events with the same
    // time in file order.
    std::stable_sort(clip->events_.begin(), clip->events_.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto text = AssetIndex::Current().ReadText(AssetKind::Anim, name);
    if (!text) {
        // Listed but unreadable (removed, a folder): the content is broken. An unlisted name
        // is the referring file's problem, reported where it is read.
        if (AssetIndex::Current().Has(AssetKind::Anim, name)) ContentErrors::Failed("anim/" + name + ".anim.json: could not be read");
        return nullptr;
    }
    ReadContext ctx("anim/" + name + ".anim.json");
    std::shared_ptr<AnimationClip> clip = Parse(name, *text, ctx);
    if (clip) ContentErrors::Report(ctx.Errors());
    else ContentErrors::Failed(ctx.Errors(), "anim/" + name + ".anim.json: the clip could not be read");
    // A failure is not remembered, so the next Load of that name tries the file again.
    if (clip) cache[name] = clip;
    return clip;
}

// Clips already handed out live on through their shared pointers; a later Load reads the file
// afresh and returns a different object.
void AnimationClip::ClearCache() { Cache().clear(); }

}  // namespace engine
