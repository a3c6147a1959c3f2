#pragma once
// Copies of templates and of live objects, and their destruction.
#include "engine/core/Math.h"
#include "engine/scene/Template.h"

namespace engine {

class GameObject;

// Deep copy under a parent (local position, rotation and scale kept), or as a root of the
// active scene when parent is nullptr. References inside the copied tree to its own objects
// point to the copies; references outside stay as they are. Hooks run at once when the copy
// is active in a live scene. nullptr (logged) when the source is missing.
GameObject* Instantiate(const GameObject* source, GameObject* parent = nullptr);
GameObject* Instantiate(const GameObject* source, Vec3 position, float rotation);
GameObject* Instantiate(const TemplateRef& source, GameObject* parent = nullptr);
GameObject* Instantiate(const TemplateRef& source, Vec3 position, float rotation);

// The copy alone, outside every scene (used for templates and scene instances of templates).
std::unique_ptr<GameObject> CloneTree(const GameObject* source);

// Destroys at the end of the frame; Refs stay valid until then.
void Destroy(GameObject* object);
// Destroys at once (tools and tests).
void DestroyNow(GameObject* object);

}  // namespace engine
