/*
 * Keeps a tree of owned objects and brings their hooks in line when activity or place in the tree
 * changes. A parent, or the scene for a root, holds the owning pointer, while parent_ and scene_
 * are plain back pointers that must be updated along with each move. Changes are made to the tree
 * first and then handed to Lifecycle, which reads the new state to decide what to run.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name_) : name(std::move(name_)) {}
GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool parentActive = !parent_ || parent_->ActiveInHierarchy();
    // The flag is stored before the hooks run, because Activate checks the new state. Under an
    // inactive parent only the flag changes, and the hooks wait until the parent becomes active.
    activeSelf_ = active;
    if (!parentActive || !Lifecycle::IsLive(this)) return;
    if (active) Lifecycle::Activate(this);
    else Lifecycle::Deactivate(this);
}

int GameObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    if (!parent_ && !scene_) return;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; });
    if (it == list.end()) return;
    // Shifts the later siblings one place forward and keeps their order: moving B in A, B, C, D
    // gives A, C, D, B.
    std::rotate(it, it + 1, list.end());
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    // Ownership passes to the caller, so dropping the result frees the subtree. scene_ still names
    // the old scene afterwards, and callers have to set it.
    if (parent_) {
        auto& list = parent_->children_;
        auto it = std::find_if(list.begin(), list.end(), [this](auto& c) { return c.get() == this; });
        std::unique_ptr<GameObject> self = std::move(*it);
        list.erase(it);
        parent_ = nullptr;
        return self;
    }
    if (scene_) return scene_->RemoveRoot(this);
    return nullptr;
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values and activity are read before detaching, since they depend on the old parent
    // chain.
    Vec3 worldPos = transform.Position();
    float worldRot = transform.Rotation();
    Vec3 worldScale = transform.LossyScale();
    bool wasActive = ActiveInHierarchy();
    bool wasLive = Lifecycle::IsLive(this);
    Scene* scene = scene_;
    std::unique_ptr<GameObject> self = DetachFromParent();
    if (!self) return;
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
        SetSceneRecursive(newParent->scene_);
    } else if (scene) {
        scene->AddRoot(std::move(self));
    } else {
        return;  // a parentless object outside any scene cannot exist
    }
    if (keepWorld) {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
        Vec3 parentScale = parent_ ? parent_->transform.LossyScale() : Vec3{1, 1, 1};
        // Local scale is the world scale divided by the parent's, per axis: 6 under a parent of 2
        // gives 3. On an axis where the parent is 0, the world value is kept undivided.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        transform.localScale = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                                div(worldScale.z, parentScale.z)};
    }
    bool nowActive = ActiveInHierarchy();
    bool nowLive = Lifecycle::IsLive(this);
    // Hooks run only when the combined live and active state flips, so a move between two active
    // parents in live scenes triggers none.
    if (nowLive && nowActive && !(wasActive && wasLive)) Lifecycle::Activate(this);
    else if (wasLive && wasActive && !(nowActive && nowLive)) Lifecycle::Deactivate(this);
}

GameObject* GameObject::AddChild(std::string childName) {
    return AdoptChild(std::make_unique<GameObject>(std::move(childName)));
}

GameObject* GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    // The scene must be set before the IsLive test, which reads it.
    raw->SetSceneRecursive(scene_);
    if (Lifecycle::IsLive(raw) && raw->ActiveInHierarchy()) Lifecycle::Activate(raw);
    return raw;
}

GameObject* GameObject::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& child : children_) {
        if (child->name != head) continue;
        if (slash == std::string_view::npos) return child.get();
        // A failed branch doesn't end the search: with two children named Panel, "Panel/Title" is
        // still found in the second when the first has no Title.
        if (GameObject* found = child->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* GameObject::FindDeep(std::string_view childName) {
    if (name == childName) return this;
    for (auto& child : children_)
        if (GameObject* found = child->FindDeep(childName)) return found;
    return nullptr;
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : children_) child->SetSceneRecursive(scene);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    if (Lifecycle::IsLive(this) && ActiveInHierarchy()) Lifecycle::ActivateComponent(raw);
    return raw;
}

}  // namespace engine
