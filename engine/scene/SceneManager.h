#pragma once
// Open scenes, in load order. Loads and unloads are requests carried out at the end of the
// frame; scene names must be in the asset index.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
class GameObject;

class SceneLoadHandle {
public:
    SceneLoadHandle() = default;
    // Done once the scene's objects exist (a later frame than the request), or at once
    // when the request was refused.
    bool IsDone() const { return !state_ || state_->done; }
    bool Failed() const { return !state_ || state_->failed; }

private:
    friend class SceneManager;
    struct State {
        bool done = false;
        bool failed = false;
    };
    std::shared_ptr<State> state_;
};

class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    // Replaces every open scene at the end of the frame.
    void LoadScene(const std::string& name);
    // Adds the scene beside the open ones.
    SceneLoadHandle LoadSceneAdditive(const std::string& name);
    // Destroys the scene's objects on a later frame (the end of this one).
    void UnloadScene(const std::string& name);

    // Carries out the requests made so far; the frame loop calls it at the end of a frame.
    void ProcessRequests();
    bool HasPendingRequests() const { return !requests_.empty(); }
    // Loads at once (start-up, tools and tests); nullptr when refused or unreadable.
    Scene* LoadNow(const std::string& name, bool additive);
    void UnloadAll();

    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    Scene* GetScene(const std::string& name) const;
    // Where objects created without a parent go: the first open scene.
    Scene* ActiveScene() const;
    // First object whose path from a root ("Canvas/Home/Build") matches, in any open scene.
    GameObject* Find(const std::string& path) const;

    static SceneManager& Current();
    static void SetCurrent(SceneManager* manager);

private:
    enum class RequestKind { Replace, Add, Unload };
    struct Request {
        RequestKind kind;
        std::string name;
        std::shared_ptr<SceneLoadHandle::State> state;
    };
    bool Allowed(const std::string& name, const char* what) const;
    void Unload(Scene* scene);
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<Request> requests_;
};

}  // namespace engine
