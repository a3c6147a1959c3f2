#pragma once
// An ordered list of calls (target object, operation, argument) authored in content and
// invoked as one, e.g. by a button or a dialogue step. An empty list does nothing.
//   [{"target": {"ref": 12}, "call": "GameManager.OpenMap"},
//    {"target": {"ref": 7}, "call": "SetActive", "arg": false}]
// "call" names an operation of one of the target's components ("Class.Operation" picks the
// component), or SetActive on the object itself.
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Value.h"

namespace engine {

class GameObject;

struct Action {
    Ref<GameObject> target;
    std::string component;  // empty: the first component that has the operation
    std::string operation;
    OpArg arg;
};

class ActionList {
public:
    std::vector<Action> actions;

    void Invoke() const;
    bool Empty() const { return actions.empty(); }
    void Add(GameObject* target, std::string call, OpArg arg = {});
};

// Calls one operation on an object: its own SetActive, or a component's operation.
bool InvokeOnObject(GameObject* target, const std::string& component, const std::string& operation, const OpArg& arg);

template <>
struct Codec<ActionList> {
    static bool Read(const Json& j, ActionList& out, ReadContext& ctx);
    static Json Write(const ActionList& v, WriteContext& ctx);
    static void Visit(ActionList& v, RefVisitor& visitor);
};

}  // namespace engine
