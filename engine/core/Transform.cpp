/*
 * Converts points, rotations and scales between an object's own space and world space by recursing
 * up the chain of parents. Nothing is cached, so a query sees a change to any ancestor's local
 * fields at once. Points are scaled, then rotated, then moved; the inverse undoes these steps in
 * the opposite order, outermost ancestor first.
 */
#include "engine/core/Transform.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"

namespace engine {
namespace {

Vec3 Rotate(Vec3 v, float degrees) {
    // Skips the trigonometry for the unrotated case. Otherwise (1, 0) turned by 90 degrees becomes
    // (0, 1), and z passes through.
    if (degrees == 0) return v;
    float r = degrees * std::numbers::pi_v<float> / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 scaled{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
    Vec3 p = Rotate(scaled, localRotation) + localPosition;
    GameObject* parent = owner_->Parent();
    return parent ? parent->transform.TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    GameObject* parent = owner_->Parent();
    Vec3 p = parent ? parent->transform.InverseTransformPoint(world) : world;
    p = Rotate(p - localPosition, -localRotation);
    // An axis scaled to zero cannot be undone; it yields 0 instead of an infinity or NaN.
    auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {div(p.x, localScale.x), div(p.y, localScale.y), div(p.z, localScale.z)};
}

Vec3 Transform::Position() const {
    GameObject* parent = owner_->Parent();
    // An object's own rotation and scale do not move its origin, so only the parent's transform
    // applies.
    return parent ? parent->transform.TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
    GameObject* parent = owner_->Parent();
    localPosition = parent ? parent->transform.InverseTransformPoint(world) : world;
}

float Transform::Rotation() const {
    GameObject* parent = owner_->Parent();
    // The angles are summed without wrapping: 20 under a parent at 350 gives 370.
    return localRotation + (parent ? parent->transform.Rotation() : 0.0f);
}

void Transform::SetRotation(float worldDegrees) {
    GameObject* parent = owner_->Parent();
    localRotation = worldDegrees - (parent ? parent->transform.Rotation() : 0.0f);
}

Vec3 Transform::LossyScale() const {
    GameObject* parent = owner_->Parent();
    Vec3 p = parent ? parent->transform.LossyScale() : Vec3{1, 1, 1};
    return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

}  // namespace engine
