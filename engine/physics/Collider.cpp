/*
 * Tests a world-space circle against circle and box colliders, and finds the collider under such a
 * circle by walking the object trees of the live scenes. Physics::OverlapCircle takes scenes and
 * roots in order, and Collect descends from each root, overwriting one shared result, so the last
 * hit in the walk wins. Each Describe gives the class builder the names and members of a shape's
 * fields.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"

namespace engine {

void CircleCollider::Describe(ClassBuilder<CircleCollider>& c) {
    c.Field("enabled", &CircleCollider::enabled);
    c.Field("offset", &CircleCollider::offset);
    c.Field("radius", &CircleCollider::radius);
}
TINY_CLASS(CircleCollider);

void BoxCollider::Describe(ClassBuilder<BoxCollider>& c) {
    c.Field("enabled", &BoxCollider::enabled);
    c.Field("offset", &BoxCollider::offset);
    c.Field("size", &BoxCollider::size);
}
TINY_CLASS(BoxCollider);

Vec2 Collider::WorldCentre() const { return gameObject()->transform.TransformPoint({offset.x, offset.y, 0}).xy(); }

bool CircleCollider::OverlapsCircle(Vec2 point, float r) const {
    const Transform& t = gameObject()->transform;
    Vec3 scale = t.LossyScale();
    // Uneven scale does not make an ellipse: the larger axis sets the radius. With scale (2, -3)
    // and radius 0.5 the circle reaches 1.5.
    float k = std::max(std::fabs(scale.x), std::fabs(scale.y));
    Vec2 centre = t.TransformPoint({offset.x, offset.y, 0}).xy();
    return (point - centre).Length() <= radius * k + r;
}

bool BoxCollider::OverlapsCircle(Vec2 point, float r) const {
    const Transform& t = gameObject()->transform;
    // In the box's own space its sides lie along the axes, so the rotation needs no further
    // handling.
    Vec3 local = t.InverseTransformPoint({point.x, point.y, 0});
    Vec3 scale = t.LossyScale();
    // Work in world-sized units so the radius is not scaled.
    float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    // How far the point lies beyond the box's side, negative when inside. For size 2, scale 3, no
    // offset and local x 1.5 this is 4.5 - 3 = 1.5.
    float dx = std::fabs(local.x - offset.x) * sx - size.x * sx / 2;
    float dy = std::fabs(local.y - offset.y) * sy - size.y * sy / 2;
    // Clamping leaves the offset to the nearest point of the box: zero inside, one axis beside a
    // side, both past a corner.
    float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return ox * ox + oy * oy <= r * r;
}

namespace {

void Collect(GameObject* o, Vec2 point, float radius, Collider*& found) {
    // An inactive object hides its whole subtree, whatever its children's own flags say.
    if (!o->ActiveSelf()) return;
    for (auto& c : o->Components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->enabled && col->OverlapsCircle(point, radius))
            found = col;
    // Children come after their parent's components, so a child's hit replaces the parent's.
    for (auto& child : o->Children()) Collect(child.get(), point, radius, found);
}

}  // namespace

Collider* Physics::OverlapCircle(Vec2 point, float radius) {
    Collider* found = nullptr;
    for (auto& scene : SceneManager::Current().Scenes()) {
        if (!scene->IsLive()) continue;
        for (auto& root : scene->Roots()) Collect(root.get(), point, radius, found);
    }
    return found;
}

}  // namespace engine
