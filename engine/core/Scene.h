#pragma once
// An open scene: a name and its root objects, in order.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    size_t RootCount() const { return roots_.size(); }
    GameObject* Root(size_t i) const { return roots_[i].get(); }

    // Live scenes run behaviours; a scene under construction is not live yet.
    bool IsLive() const { return live_; }

    GameObject* AddRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> RemoveRoot(GameObject* object);
    // First object (depth first) whose path from a root matches ("Canvas/Panel"), or nullptr.
    GameObject* Find(std::string_view path) const;

private:
    friend class SceneManager;
    friend class Lifecycle;
    friend class GameObject;
    std::string name_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
