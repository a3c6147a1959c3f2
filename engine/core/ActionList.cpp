/*
 * Runs and stores lists of calls on scene objects, where component and operation are kept as names
 * and looked up only when a call is made. ActionList::Invoke sends its actions one by one through
 * InvokeOnObject. The codec keeps the same data in JSON as a target, a call written
 * "Component.operation" or just "operation", and an optional argument.
 */
#include "engine/core/ActionList.h"

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"

namespace engine {

bool InvokeOnObject(GameObject* target, const std::string& component, const std::string& operation, const OpArg& arg) {
    if (!target) {
        Log::Error("an action calls {} on an object that no longer exists", operation);
        return false;
    }
    // SetActive belongs to the object itself, so it is handled before the components are searched.
    // A component's own operation of that name is reached only by naming the component.
    if (component.empty() && operation == "SetActive") {
        OpArg b;
        if (!ConvertArg(arg, ArgKind::Bool, b)) {
            Log::Error("{}: SetActive takes a bool", target->Path());
            return false;
        }
        target->SetActive(std::get<bool>(b));
        return true;
    }
    for (auto& c : target->Components()) {
        const ClassInfo* info = c->Class();
        if (!info || (!component.empty() && info->name != component)) continue;
        // Without a component name, the first component that has the operation gets the call. With
        // one, the first component of that name gets it, and CallOperation deals with the
        // operation. Returning at once also means the loop never goes on over a component list the
        // call may have changed.
        if (!component.empty() || info->FindOperation(operation)) return CallOperation(*c, operation, arg);
    }
    Log::Error("{}: no component {}has an operation {}", target->Path(),
               component.empty() ? "" : ("named " + component + " "), operation);
    return false;
}

void ActionList::Invoke() const {
    // Copied first: an action may change the list's owner.
    std::vector<Action> copy = actions;
    // Results are ignored, so a failed action does not keep the later ones from running.
    for (const Action& a : copy) InvokeOnObject(a.target.Get(), a.component, a.operation, a.arg);
}

void ActionList::Add(GameObject* target, std::string call, OpArg arg) {
    Action a;
    a.target.Reset(target);
    // Splits at the first dot: "AudioSource.Play" becomes component "AudioSource" and operation
    // "Play", while "SetActive" leaves the component empty.
    if (size_t dot = call.find('.'); dot != std::string::npos) {
        a.component = call.substr(0, dot);
        a.operation = call.substr(dot + 1);
    } else {
        a.operation = std::move(call);
    }
    a.arg = std::move(arg);
    actions.push_back(std::move(a));
}

// Null reads as an empty list. A bad entry makes the result false but does not end the loop, so
// the errors of later entries are reported in the same pass.
bool Codec<ActionList>::Read(const Json& j, ActionList& out, ReadContext& ctx) {
    out.actions.clear();
    if (j.is_null()) return true;
    if (!j.is_array()) {
        ctx.Error("an action list is a list");
        return false;
    }
    // Sized once up front, so each action keeps the index it has in the JSON; an entry skipped as
    // malformed stays as a blank action.
    out.actions.resize(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope s(ctx, std::to_string(i));
        const Json& e = j[i];
        Action& a = out.actions[i];
        if (!e.is_object() || !e.contains("call") || !e["call"].is_string()) {
            ctx.Error("an action needs \"target\" and \"call\"");
            ok = false;
            continue;
        }
        std::string call = e["call"].get<std::string>();
        if (size_t dot = call.find('.'); dot != std::string::npos) {
            a.component = call.substr(0, dot);
            a.operation = call.substr(dot + 1);
        } else {
            a.operation = call;
        }
        if (auto t = e.find("target"); t != e.end()) {
            ReadContext::Scope st(ctx, "target");
            // Read stands before ok in the expression so that it still runs after an earlier
            // failure.
            ok = Codec<Ref<GameObject>>::Read(*t, a.target, ctx) && ok;
        } else {
            ctx.Error("an action needs a \"target\"");
            ok = false;
        }
        if (auto arg = e.find("arg"); arg != e.end()) {
            // Integers are tested before numbers in general, because is_number accepts them too: 3
            // is stored as an int, 3.5 as a float. A null is taken as no argument.
            if (arg->is_boolean()) a.arg = arg->get<bool>();
            else if (arg->is_number_integer()) a.arg = arg->get<int>();
            else if (arg->is_number()) a.arg = arg->get<float>();
            else if (arg->is_string()) a.arg = arg->get<std::string>();
            else if (!arg->is_null()) {
                ReadContext::Scope sa(ctx, "arg");
                ctx.Error("an argument is an int, a number, a bool or a string");
                ok = false;
            }
        }
        // Catches misspelt names at load time. The two errors here leave ok as it is, and a call
        // without a component is not checked, since its receiver is only found when the action
        // runs.
        if (!a.component.empty()) {
            const ClassInfo* info = ClassRegistry::Find(a.component);
            if (!info) ctx.Error("there is no component type \"" + a.component + "\"");
            else if (!info->FindOperation(a.operation)) ctx.Error(a.component + " has no operation " + a.operation);
        }
    }
    return ok;
}

Json Codec<ActionList>::Write(const ActionList& v, WriteContext& ctx) {
    Json a = Json::array();
    for (const Action& action : v.actions) {
        Json e = Json::object();
        e["target"] = detail::WriteRef(action.target.Get(), ctx);
        // Reverses the split made in Read, so a call without a component is written without a dot.
        e["call"] = action.component.empty() ? action.operation : action.component + "." + action.operation;
        switch (KindOf(action.arg)) {
            // No "arg" key is written, which Read takes as no argument.
            case ArgKind::None: break;
            case ArgKind::Int: e["arg"] = std::get<int>(action.arg); break;
            case ArgKind::Float: e["arg"] = std::get<float>(action.arg); break;
            case ArgKind::Bool: e["arg"] = std::get<bool>(action.arg); break;
            case ArgKind::String: e["arg"] = std::get<std::string>(action.arg); break;
        }
        a.push_back(std::move(e));
    }
    return a;
}

// The target is the one object reference in an action; the rest is names and a plain value, with
// nothing to visit.
void Codec<ActionList>::Visit(ActionList& v, RefVisitor& visitor) {
    for (Action& a : v.actions) visitor.Visit(a.target);
}

}  // namespace engine
