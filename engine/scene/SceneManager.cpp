/*
 * Owns the open scenes and a queue of requests to change them. The public load and unload calls
 * only add to the queue; ProcessRequests later carries them out in order, using LoadNow and
 * Unload. LoadNow reads the file, builds the objects, takes ownership of the scene and only then
 * activates its roots. The first entry of scenes_ is the active scene, so load order matters.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/scene/ContentErrors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Log.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/SceneReader.h"

namespace engine {
namespace {
SceneManager* gCurrent = nullptr;
}

SceneManager::SceneManager() = default;
SceneManager::~SceneManager() { UnloadAll(); }

SceneManager& SceneManager::Current() {
    static SceneManager fallback;
    // The fallback serves callers while no manager has been set.
    return gCurrent ? *gCurrent : fallback;
}

void SceneManager::SetCurrent(SceneManager* manager) { gCurrent = manager; }

bool SceneManager::Allowed(const std::string& name, const char* what) const {
    if (AssetIndex::Current().Has(AssetKind::Scene, name)) return true;
    Log::Error("{} refused: there is no scene named \"{}\"", what, name);
    return false;
}

void SceneManager::LoadScene(const std::string& name) {
    if (!Allowed(name, "LoadScene")) return;
    requests_.push_back({RequestKind::Replace, name, nullptr});
}

SceneLoadHandle SceneManager::LoadSceneAdditive(const std::string& name) {
    SceneLoadHandle handle;
    handle.state_ = std::make_shared<SceneLoadHandle::State>();
    if (!Allowed(name, "LoadSceneAdditive")) {
        // A refused request never reaches the queue, so its handle must be finished here or a
        // caller waiting on IsDone would wait forever.
        handle.state_->done = true;
        handle.state_->failed = true;
        return handle;
    }
    requests_.push_back({RequestKind::Add, name, handle.state_});
    return handle;
}

// The name is not checked here. Whether the scene is open is decided when the request runs, so a
// load queued earlier in the same frame can be undone.
void SceneManager::UnloadScene(const std::string& name) {
    requests_.push_back({RequestKind::Unload, name, nullptr});
}

void SceneManager::ProcessRequests() {
    // Requests made while these run (a scene's objects asking for the next) wait a frame.
    std::vector<Request> batch = std::move(requests_);
    requests_.clear();
    // Requests run in the order made: replacing with "A" and then adding "B" leaves A active with
    // B beside it.
    for (Request& r : batch) {
        switch (r.kind) {
            case RequestKind::Replace:
                UnloadAll();
                // The old scenes are already gone, hence additive is true. If this load fails, no
                // scene is open.
                LoadNow(r.name, true);
                break;
            case RequestKind::Add: {
                Scene* s = LoadNow(r.name, true);
                r.state->failed = s == nullptr;
                r.state->done = true;
                break;
            }
            case RequestKind::Unload:
                if (Scene* s = GetScene(r.name)) Unload(s);
                else Log::Warning("UnloadScene: \"{}\" is not open", r.name);
                break;
        }
    }
}

Scene* SceneManager::LoadNow(const std::string& name, bool additive) {
    if (!Allowed(name, "loading a scene")) return nullptr;
    const std::string file = "scenes/" + name + ".scene.json";
    auto text = AssetIndex::Current().ReadText(AssetKind::Scene, name);
    if (!text) {
        ContentErrors::Failed(file + ": could not be read");
        return nullptr;
    }
    ReadContext ctx(file);
    std::vector<std::unique_ptr<GameObject>> roots = SceneReader::ReadScene(*text, ctx);
    // Needs all the objects built, as an id may refer to one that comes later in the file. It also
    // comes before the error check, so that its problems are counted.
    ctx.ResolveFixups();
    // A scene that gave nothing at all, or any problem in strict mode: nothing of it runs.
    if (roots.empty() && !ctx.Ok()) ContentErrors::Failed(ctx.Errors(), file + ": no object of the scene could be read");
    else ContentErrors::Report(ctx.Errors());
    // This looks at all content so far and not just this scene: once a template or an earlier
    // scene has broken it, no further scene opens until the record is reset.
    if (ContentErrors::Broken()) return nullptr;
    // Placed after the reading, so a file that fails leaves the open scenes untouched.
    if (!additive) UnloadAll();
    auto scene = std::make_unique<Scene>(name);
    for (auto& root : roots) scene->AddRoot(std::move(root));
    Scene* raw = scene.get();
    scenes_.push_back(std::move(scene));
    // The scene is listed and live before any root is activated, so hooks can already find it
    // through the manager.
    raw->live_ = true;
    // Hooks may add or move roots while this runs, so the loop goes over a copy of the list.
    std::vector<GameObject*> snapshot;
    for (auto& root : raw->Roots()) snapshot.push_back(root.get());
    for (GameObject* root : snapshot)
        if (!root->IsDestroyed() && root->GetScene() == raw) Lifecycle::Activate(root);
    return raw;
}

// The root count is read again on each turn because destroying one root may change the list. The
// scene pointer is dead after the erase.
void SceneManager::Unload(Scene* scene) {
    while (scene->RootCount() > 0) Lifecycle::DestroyNow(scene->Root(scene->RootCount() - 1));
    std::erase_if(scenes_, [scene](auto& s) { return s.get() == scene; });
}

void SceneManager::UnloadAll() {
    while (!scenes_.empty()) Unload(scenes_.back().get());
}

Scene* SceneManager::GetScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::ActiveScene() const { return scenes_.empty() ? nullptr : scenes_.front().get(); }

// Scenes are searched in load order, so the active scene wins when two hold the same path.
GameObject* SceneManager::Find(const std::string& path) const {
    for (auto& s : scenes_)
        if (GameObject* o = s->Find(path)) return o;
    return nullptr;
}

}  // namespace engine
