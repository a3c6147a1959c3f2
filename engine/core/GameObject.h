#pragma once
// A node of a scene: name, tag, its own active flag, a transform, ordered children
// (order = draw order) and components.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag;
    Transform transform{this};

    // Own flag, and the flag combined with every ancestor's.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    GameObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    GameObject* Child(size_t i) const { return children_[i].get(); }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetAsLastSibling();
    // Moves under a new parent (nullptr: a root of the same scene). Keeps the world
    // position, rotation and scale unless told otherwise.
    void SetParent(GameObject* parent, bool keepWorld = true);
    // Adds a new child object at the end of the children.
    GameObject* AddChild(std::string childName);
    GameObject* AdoptChild(std::unique_ptr<GameObject> child);

    // A descendant by path of child names ("Panel/Title"), or nullptr.
    GameObject* Find(std::string_view path) const;
    // First descendant (depth first, this object included) with the name.
    GameObject* FindDeep(std::string_view childName);
    std::string Path() const;  // names from the root, joined by '/'

    Scene* GetScene() const { return scene_; }

    // Components.
    Component* AddComponent(std::unique_ptr<Component> component);
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeHidden = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeHidden = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    bool IsPendingDestroy() const { return pendingDestroy_; }

private:
    friend class Lifecycle;
    friend class Scene;
    friend class Transform;
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<GameObject> DetachFromParent();

    bool activeSelf_ = true;
    bool pendingDestroy_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <typename T>
T* GameObject::GetComponentInChildren(bool includeHidden) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_) {
        if (!includeHidden && !child->activeSelf_) continue;
        if (auto* t = child->GetComponentInChildren<T>(includeHidden)) return t;
    }
    return nullptr;
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeHidden) const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& child : children_)
        if (includeHidden || child->activeSelf_) child->GetComponentsInChildren(out, includeHidden);
}

}  // namespace engine
