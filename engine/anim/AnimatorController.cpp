/*
 * Turns controller JSON into state machines that refer to states and parameters by index. The
 * codec takes a controller field as either an inline object, which goes straight to Read, or an
 * asset name, which goes through Load and its by-name cache to the same Read. Read fills the
 * records first and then runs Resolve, which needs the complete lists to look names up. Faults are
 * collected in the ReadContext instead of stopping the work, so a controller with mistakes can
 * still come back usable.
 */
#include "engine/anim/AnimatorController.h"

#include <fmt/format.h>

#include <map>
#include <set>

#include "engine/core/Codecs.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/ContentErrors.h"
#include "engine/scene/ContentJson.h"
#include "engine/runtime/Log.h"

namespace engine {
namespace {

// Holds only controllers that loaded, so a name that failed is read again on the next request.
std::map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    return cache;
}

}  // namespace

// A linear search where the first match wins: with "Idle" at 0 and 2, the answer is 0 and state 2
// cannot be reached by name.
int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Faulty states and parameters stay in their lists, because removing one would shift the indices
// of those after it; only transitions are dropped.
void AnimatorController::Resolve(ReadContext& ctx) {
    if (states.empty()) {
        ReadContext::Scope s(ctx, "states");
        ctx.Error("an animator needs at least one state");
    }
    {
        ReadContext::Scope s(ctx, "states");
        std::set<std::string> seen;
        for (size_t i = 0; i < states.size(); ++i) {
            ReadContext::Scope si(ctx, std::to_string(i));
            AnimatorState& st = states[i];
            // An empty name stops the test before the insert, so two unnamed states are each
            // reported as unnamed, never as duplicates.
            if (st.name.empty() || !seen.insert(st.name).second) {
                ReadContext::Scope sn(ctx, "name");
                ctx.Error(st.name.empty() ? "a state needs a name" : "the state name \"" + st.name + "\" is used twice");
            }
            // Zero passes; a negative speed is reported and then replaced by 1.
            if (st.speed < 0) {
                ReadContext::Scope sp(ctx, "speed");
                ctx.Error("a speed is not negative");
                st.speed = 1;
            }
            if (!st.next.empty()) {
                // May point forward or to the state itself, since all names are already read. An
                // unknown name leaves -1, the same as no "next".
                st.nextIndex = FindState(st.next);
                if (st.nextIndex < 0) {
                    ReadContext::Scope sn(ctx, "next");
                    ctx.Error("there is no state \"" + st.next + "\"");
                }
            }
            // Read now, with the scene or template, so no frame waits for the disk later.
            if (st.clip.IsSet()) st.clip.Get();
        }
    }
    // The first state is set beforehand, so an unknown defaultState is reported and the controller
    // still starts there; -1 remains only without states.
    defaultIndex_ = states.empty() ? -1 : 0;
    if (!defaultState.empty()) {
        int i = FindState(defaultState);
        if (i < 0) {
            ReadContext::Scope s(ctx, "defaultState");
            ctx.Error("there is no state \"" + defaultState + "\"");
        } else {
            defaultIndex_ = i;
        }
    }
    {
        ReadContext::Scope s(ctx, "parameters");
        std::set<std::string> seen;
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (!parameters[i].name.empty() && seen.insert(parameters[i].name).second) continue;
            ReadContext::Scope si(ctx, std::to_string(i)), sn(ctx, "name");
            ctx.Error(parameters[i].name.empty() ? "a parameter needs a name"
                                                 : "the parameter name \"" + parameters[i].name + "\" is used twice");
        }
    }
    std::vector<AnimatorTransition> kept;
    ReadContext::Scope s(ctx, "transitions");
    for (size_t i = 0; i < transitions.size(); ++i) {
        ReadContext::Scope si(ctx, std::to_string(i));
        AnimatorTransition t = transitions[i];
        bool ok = true;
        // Clears ok but does not leave the loop, so one pass reports every bad member of a
        // transition.
        auto fault = [&](const char* member, const std::string& message) {
            ReadContext::Scope sm(ctx, member);
            ctx.Error(message);
            ok = false;
        };
        // "any" keeps fromIndex at -1. A misspelt state also gives -1, so that transition has to
        // be dropped or it would fire from every state.
        if (t.from != "any") {
            t.fromIndex = FindState(t.from);
            if (t.fromIndex < 0) fault("from", t.from.empty() ? "a transition needs \"from\": a state or \"any\""
                                                             : "there is no state \"" + t.from + "\"");
        }
        t.toIndex = FindState(t.to);
        if (t.toIndex < 0) fault("to", t.to.empty() ? "a transition needs \"to\"" : "there is no state \"" + t.to + "\"");
        auto parameter = [&](const std::string& name, AnimatorParameterType type, const char* member) {
            int p = FindParameter(name);
            if (p < 0) fault(member, "there is no parameter \"" + name + "\"");
            else if (parameters[p].type != type)
                fault(member, fmt::format("the parameter \"{}\" is not a {}", name,
                                          type == AnimatorParameterType::Bool ? "bool" : "trigger"));
            return p;
        };
        // An unused condition keeps index -1; a name that fails the lookup or has the wrong type
        // clears ok.
        if (!t.trigger.empty()) t.triggerIndex = parameter(t.trigger, AnimatorParameterType::Trigger, "trigger");
        if (!t.boolName.empty()) t.boolIndex = parameter(t.boolName, AnimatorParameterType::Bool, "bool");
        // Without a condition there is nothing to wait for. Testing ok first avoids a second error
        // on a transition already faulted.
        if (ok && t.trigger.empty() && t.boolName.empty() && !t.exitTime) {
            ctx.Error("a transition needs a \"trigger\", a \"bool\" or \"exitTime\"");
            ok = false;
        }
        if (ok) kept.push_back(std::move(t));
    }
    // The survivors keep their written order.
    transitions = std::move(kept);
}

std::shared_ptr<AnimatorController> AnimatorController::Read(const Json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("an animator controller is an object with \"states\", or the name of an animator");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    bool strict = ctx.unknownMembersAreErrors;
    // Unknown members count as errors inside a controller only; the caller's setting is put back
    // for the rest of its file.
    ctx.unknownMembersAreErrors = true;
    ReadFields(RecordInfo<AnimatorController>::Fields(), c.get(), j, ctx);
    ctx.unknownMembersAreErrors = strict;
    c->Resolve(ctx);
    return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto text = AssetIndex::Current().ReadText(AssetKind::Animator, name);
    if (!text) {
        // Listed but unreadable (removed, a folder): the content is broken. An unlisted name
        // is the referring file's problem, reported where it is read.
        if (AssetIndex::Current().Has(AssetKind::Animator, name)) ContentErrors::Failed("anim/" + name + ".animator.json: could not be read");
        return nullptr;
    }
    ReadContext ctx("anim/" + name + ".animator.json");
    const std::optional<Json> j = ParseContentJson(*text, ctx);
    std::shared_ptr<AnimatorController> c;
    // Text that did not parse leaves c null and is handled with the other failures below.
    if (!j) {
    } else if (!j->is_object()) ctx.Error("an animator is an object with \"states\"");
    else c = Read(*j, ctx);
    if (!c) {
        ContentErrors::Failed(ctx.Errors(), "anim/" + name + ".animator.json: could not be read");
        return nullptr;
    }
    // Reached with a usable controller, whose faults are still reported.
    ContentErrors::Report(ctx.Errors());
    // Set before the controller is shared as const; Write uses it to tell an asset from an inline
    // controller.
    c->assetName_ = name;
    cache[name] = c;
    return c;
}

// Animators holding a controller keep it alive; the next Load of that name reads the file anew.
void AnimatorController::ClearCache() { Cache().clear(); }

bool Codec<AnimatorControllerPtr>::Read(const Json& j, AnimatorControllerPtr& out, ReadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (j.is_string()) {
        std::string name = j.get<std::string>();
        // Checked before Load, which stays silent about unlisted names, so the error lands in the
        // file that refers to it.
        if (!AssetIndex::Current().Has(AssetKind::Animator, name)) {
            ctx.Error("there is no animator named \"" + name + "\"");
            return false;
        }
        out = AnimatorController::Load(name);
        if (!out) ctx.Error("the animator \"" + name + "\" could not be read");
        return out != nullptr;
    }
    // The context may already hold errors from elsewhere, so only new ones count: 2 before and 3
    // after returns false, though out is still set.
    size_t before = ctx.Errors().size();
    out = AnimatorController::Read(j, ctx);
    return out && ctx.Errors().size() == before;
}

Json Codec<AnimatorControllerPtr>::Write(const AnimatorControllerPtr& v, WriteContext& ctx) {
    if (!v) return nullptr;
    if (!v->AssetName().empty()) return v->AssetName();
    // Writes the resolved controller, so dropped transitions are absent and a corrected speed
    // appears as 1.
    return WriteFields(RecordInfo<AnimatorController>::Fields(), v.get(), ctx);
}

}  // namespace engine
