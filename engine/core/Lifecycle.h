#pragma once
// Runs the behaviour hooks when objects appear, change activity or are destroyed.
// The runtime supplies an ObjectHost for the parts that belong to the frame loop
// (first-run queue, routines, deferred destruction).
#include <memory>

#include "engine/core/Object.h"

namespace engine {

class Component;
class GameObject;

class ObjectHost {
public:
    virtual ~ObjectHost() = default;
    virtual void QueueFirstRun(Component* component) = 0;
    virtual void StopRoutinesOf(Component* component) = 0;
    virtual void QueueDestroy(GameObject* object) = 0;
    // Keeps a destroyed object's memory until the end of the frame, so code iterating
    // this frame can still test it safely.
    virtual void Bury(std::unique_ptr<GameObject> object) = 0;
};

class Lifecycle {
public:
    static void SetHost(ObjectHost* host);
    static ObjectHost* Host();

    // The object (in a live scene) became active in the hierarchy: creation where due, then shown.
    static void Activate(GameObject* object);
    // The object became inactive in the hierarchy: hidden hooks, routines end.
    static void Deactivate(GameObject* object);
    // A component was added to an object that is already live and active.
    static void ActivateComponent(Component* component);
    // Destroys at once: hidden and destroyed hooks, Refs test false, memory freed at frame end.
    static void DestroyNow(GameObject* object);
    // Destroys at the end of the frame (at once when there is no frame loop).
    static void QueueDestroy(GameObject* object);

    static bool IsLive(const GameObject* object);

private:
    static void MarkTree(GameObject* object);
};

}  // namespace engine
