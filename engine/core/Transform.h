#pragma once
// Position, rotation (degrees about the screen's normal) and scale, relative to the parent.
#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    Vec3 localPosition;
    float localRotation = 0;  // degrees, counter-clockwise
    Vec3 localScale{1, 1, 1};

    Vec3 Position() const;        // world
    void SetPosition(Vec3 world);
    float Rotation() const;       // world
    void SetRotation(float worldDegrees);
    Vec3 LossyScale() const;      // world

    // This object's own space <-> world space.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;

    GameObject* Owner() const { return owner_; }

private:
    friend class GameObject;
    GameObject* owner_;
};

}  // namespace engine
