/*
 * Copies object trees in two passes and puts the copies into the world. CopyNode duplicates the
 * nodes and components and records each original with its copy; CloneTree then walks the copied
 * fields and redirects references through that map. Place hands the finished tree to a parent or
 * to the active scene. The template overloads fetch the prototype and go through the same path.
 */
#include "engine/scene/Instantiate.h"

#include <map>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Log.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {

using CopyMap = std::map<const Object*, Object*>;

std::unique_ptr<GameObject> CopyNode(const GameObject* src, CopyMap& map,
                                     std::vector<std::pair<Component*, const ClassInfo*>>& copies) {
    auto dst = std::make_unique<GameObject>(src->name);
    dst->tag = src->tag;
    dst->SetActive(src->ActiveSelf());
    dst->transform.localPosition = src->transform.localPosition;
    dst->transform.localRotation = src->transform.localRotation;
    dst->transform.localScale = src->transform.localScale;
    // Nodes and components share one map, because a reference may point to either.
    map[src] = dst.get();
    for (auto& c : src->Components()) {
        const ClassInfo* info = c->Class();
        // Such a component is left out of the copy and out of the map, so references to it keep
        // pointing to the original.
        if (!info) {
            Log::Error("{}: a component without a class description cannot be copied", src->Path());
            continue;
        }
        std::unique_ptr<Component> copy = info->clone(*c);
        map[c.get()] = copy.get();
        copies.emplace_back(copy.get(), info);
        dst->AddComponent(std::move(copy));
    }
    for (auto& child : src->Children()) dst->AdoptChild(CopyNode(child.get(), map, copies));
    return dst;
}

class Remapper : public RefVisitor {
public:
    explicit Remapper(const CopyMap& map) : map_(map) {}
    // Only references to objects inside the copied tree are found in the map. Null references and
    // those to outside objects stay as they were.
    void Visit(RefBase& ref) override {
        auto it = map_.find(ref.RawObject());
        if (it != map_.end()) ref.SetObject(it->second);
    }

private:
    const CopyMap& map_;
};

// Ownership passes in with the copy. When there is neither a parent nor an open scene, the copy is
// destroyed on return and the caller gets nullptr.
GameObject* Place(std::unique_ptr<GameObject> copy, GameObject* parent) {
    if (parent) return parent->AdoptChild(std::move(copy));
    Scene* scene = SceneManager::Current().ActiveScene();
    if (!scene) {
        Log::Error("cannot create \"{}\": no scene is open", copy->name);
        return nullptr;
    }
    GameObject* raw = scene->AddRoot(std::move(copy));
    Lifecycle::Activate(raw);
    return raw;
}

}  // namespace

std::unique_ptr<GameObject> CloneTree(const GameObject* source) {
    if (!source) return nullptr;
    CopyMap map;
    std::vector<std::pair<Component*, const ClassInfo*>> copies;
    std::unique_ptr<GameObject> root = CopyNode(source, map, copies);
    Remapper remap(map);
    // This waits until the whole tree is copied, since a field of the first child may refer to the
    // last one, whose copy would not be in the map yet.
    for (auto& [component, info] : copies) VisitFields(info->fields, component, remap);
    return root;
}

GameObject* Instantiate(const GameObject* source, GameObject* parent) {
    if (!source || source->IsDestroyed()) {
        Log::Error("Instantiate was given no object");
        return nullptr;
    }
    return Place(CloneTree(source), parent);
}

GameObject* Instantiate(const GameObject* source, Vec3 position, float rotation) {
    if (!source || source->IsDestroyed()) {
        Log::Error("Instantiate was given no object");
        return nullptr;
    }
    std::unique_ptr<GameObject> copy = CloneTree(source);
    // Position and rotation are set before Place, so hooks that run on activation already see the
    // final values. The scale stays that of the source.
    copy->transform.localPosition = position;
    copy->transform.localRotation = rotation;
    return Place(std::move(copy), nullptr);
}

GameObject* Instantiate(const TemplateRef& source, GameObject* parent) {
    Template* t = source.Get();
    if (!t) {
        Log::Error("cannot create from template \"{}\"", source.Name());
        return nullptr;
    }
    return Instantiate(t->Root(), parent);
}

GameObject* Instantiate(const TemplateRef& source, Vec3 position, float rotation) {
    Template* t = source.Get();
    if (!t) {
        Log::Error("cannot create from template \"{}\"", source.Name());
        return nullptr;
    }
    return Instantiate(t->Root(), position, rotation);
}

void Destroy(GameObject* object) {
    Lifecycle::QueueDestroy(object);
}

void DestroyNow(GameObject* object) { Lifecycle::DestroyNow(object); }

}  // namespace engine
