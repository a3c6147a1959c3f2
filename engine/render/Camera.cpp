/*
 * Converts between world units and screen pixels for an orthographic view, and finds the camera in
 * use. Both directions share the scale from PixelsPerUnit and one fixed point: the object's
 * position falls on the middle of the reference canvas, wherever ScreenMapping places that.
 */
#include "engine/render/Camera.h"

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

void Camera::Describe(ClassBuilder<Camera>& c) {
    c.Field("orthographicSize", &Camera::orthographicSize);
    c.Field("backgroundColor", &Camera::backgroundColor);
}
TINY_CLASS(Camera);

// With the default size of 5, the reference height divided by 10 gives canvas pixels per unit,
// which Scale() turns into screen pixels. orthographicSize must not be zero.
float Camera::PixelsPerUnit() const {
    return ScreenMapping::kReferenceHeight / (2 * orthographicSize) * Mapping().Scale();
}

Projection Camera::GetProjection() const {
    return {gameObject()->transform.Position().xy(),
            Mapping().CanvasToScreen({ScreenMapping::kReferenceWidth / 2, ScreenMapping::kReferenceHeight / 2}),
            PixelsPerUnit()};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) const { return GetProjection().ToScreen(world); }

// The inverse of Projection::ToScreen; depth cannot be recovered, so z is 0.
Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const {
    Vec3 eye = gameObject()->transform.Position();
    const ScreenMapping& m = Mapping();
    Vec2 centre = m.CanvasToScreen({ScreenMapping::kReferenceWidth / 2, ScreenMapping::kReferenceHeight / 2});
    float ppu = PixelsPerUnit();
    return {eye.x + (screen.x - centre.x) / ppu, eye.y + (screen.y - centre.y) / ppu, 0};
}

namespace {
// Searches depth first, parent before children; an inactive object hides its whole subtree.
Camera* FindCamera(GameObject* o) {
    if (!o->ActiveSelf()) return nullptr;
    if (auto* c = o->GetComponent<Camera>()) return c;
    for (auto& child : o->Children())
        if (Camera* c = FindCamera(child.get())) return c;
    return nullptr;
}
}  // namespace

Camera* Camera::Main() {
    for (auto& scene : SceneManager::Current().Scenes()) {
        if (!scene->IsLive()) continue;
        for (auto& root : scene->Roots())
            if (Camera* c = FindCamera(root.get())) return c;
    }
    return nullptr;
}

}  // namespace engine
