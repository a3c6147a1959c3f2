/*
 * Walks object trees to run component hooks when activity changes or objects are destroyed. Flags
 * on the component keep creation and the queued first run to once, and pair shows with hides.
 * Hooks may change the tree during a walk, so activation and hiding go over snapshots and test the
 * state again between steps. Destruction has a fixed order: hide, destroyed hooks, marking dead,
 * detaching, then handing the memory to the host.
 */
#include "engine/core/Lifecycle.h"

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

ObjectHost* gHost = nullptr;

// Children as they are now; hooks may add or remove children while we walk.
std::vector<GameObject*> SnapshotChildren(GameObject* object) {
    std::vector<GameObject*> out;
    out.reserve(object->ChildCount());
    for (auto& c : object->Children()) out.push_back(c.get());
    return out;
}

std::vector<Component*> SnapshotComponents(GameObject* object) {
    std::vector<Component*> out;
    out.reserve(object->Components().size());
    for (auto& c : object->Components()) out.push_back(c.get());
    return out;
}

bool StillChild(GameObject* parent, GameObject* child) {
    // A hook may have destroyed or moved the child since the snapshot was taken; a moved child is
    // left to the call that moved it.
    return !child->IsDestroyed() && child->Parent() == parent;
}

}  // namespace

void Lifecycle::SetHost(ObjectHost* host) { gHost = host; }
ObjectHost* Lifecycle::Host() { return gHost; }

bool Lifecycle::IsLive(const GameObject* object) {
    return gHost && !object->IsDestroyed() && object->scene_ && object->scene_->live_;
}

void Lifecycle::ActivateComponent(Component* c) {
    GameObject* owner = c->gameObject_;
    if (!c->created_) {
        // Set before the hook, so a nested activation from inside OnCreate can't run it twice.
        c->created_ = true;
        c->OnCreate();
        // OnCreate may have switched its own object off; OnShow then waits for the next
        // activation, which skips creation.
        if (c->IsDestroyed() || !owner->ActiveInHierarchy()) return;
    }
    if (!c->shown_) {
        c->shown_ = true;
        c->OnShow();
    }
    // Hiding and showing again before the first run must not queue the component twice.
    if (!c->firstRunDone_ && !c->firstRunQueued_ && !c->IsDestroyed()) {
        c->firstRunQueued_ = true;
        gHost->QueueFirstRun(c);
    }
}

void Lifecycle::Activate(GameObject* object) {
    if (!IsLive(object) || !object->ActiveInHierarchy()) return;
    // Children added by a component hook are absent from this list; AdoptChild activates them
    // itself.
    std::vector<GameObject*> children = SnapshotChildren(object);
    for (Component* c : SnapshotComponents(object)) {
        if (object->IsDestroyed() || !object->ActiveInHierarchy()) return;
        if (c->IsDestroyed()) continue;
        ActivateComponent(c);
    }
    for (GameObject* child : children) {
        if (object->IsDestroyed() || !object->ActiveInHierarchy()) return;
        if (StillChild(object, child) && child->activeSelf_) Activate(child);
    }
}

void Lifecycle::Deactivate(GameObject* object) {
    if (object->IsDestroyed()) return;
    std::vector<GameObject*> children = SnapshotChildren(object);
    for (Component* c : SnapshotComponents(object)) {
        if (c->IsDestroyed() || !c->shown_) continue;
        // Cleared before OnHide, so a nested Deactivate from the hook doesn't hide the component
        // again.
        c->shown_ = false;
        if (gHost) gHost->StopRoutinesOf(c);
        c->OnHide();
    }
    for (GameObject* child : children)
        if (StillChild(object, child) && child->activeSelf_) Deactivate(child);
}

namespace {

// Children come before their parent, and nothing is marked dead until this walk is over, so Refs
// into the tree still work inside OnDestroyed. Components that were never created get no destroyed
// hook.
void DestroyHooks(GameObject* object) {
    for (auto& child : object->Children()) DestroyHooks(child.get());
    for (auto& c : object->Components()) {
        if (c->IsDestroyed()) continue;
        if (c->IsCreated()) c->OnDestroyed();
    }
}

}  // namespace

void Lifecycle::MarkTree(GameObject* object) {
    for (auto& child : object->Children()) MarkTree(child.get());
    for (auto& c : object->Components()) {
        if (c->IsDestroyed()) continue;
        if (gHost) gHost->StopRoutinesOf(c.get());
        c->MarkDestroyed();
    }
    object->MarkDestroyed();
}

void Lifecycle::QueueDestroy(GameObject* object) {
    if (!object || object->IsDestroyed() || object->pendingDestroy_) return;
    if (!gHost) {
        DestroyNow(object);
        return;
    }
    object->pendingDestroy_ = true;
    gHost->QueueDestroy(object);
}

void Lifecycle::DestroyNow(GameObject* object) {
    if (!object || object->IsDestroyed()) return;
    bool live = IsLive(object);
    if (live && object->ActiveInHierarchy()) Deactivate(object);
    if (object->IsDestroyed()) return;  // a hidden hook destroyed it already
    if (live) DestroyHooks(object);
    if (object->IsDestroyed()) return;
    MarkTree(object);
    std::unique_ptr<GameObject> owned = object->DetachFromParent();
    // Comes after the detach, because a root is found through scene_.
    object->SetSceneRecursive(nullptr);
    if (owned && gHost) gHost->Bury(std::move(owned));
    // Without a host (objects outside the frame loop) the detached tree is freed here.
}

}  // namespace engine
