#pragma once
// 2D colliders on world objects, for tap hit tests. Shapes follow the object's world
// position and scale; boxes also its rotation.
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Collider : public Component {
public:
    bool enabled = true;
    Vec2 offset;
    // Whether a circle (world point, radius) touches this collider.
    virtual bool OverlapsCircle(Vec2 point, float radius) const = 0;
    // The world point at the middle of the shape.
    Vec2 WorldCentre() const;
};

class CircleCollider : public Collider {
public:
    float radius = 0.5f;
    bool OverlapsCircle(Vec2 point, float r) const override;
    static void Describe(ClassBuilder<CircleCollider>& c);
};

class BoxCollider : public Collider {
public:
    Vec2 size{1, 1};
    bool OverlapsCircle(Vec2 point, float r) const override;
    static void Describe(ClassBuilder<BoxCollider>& c);
};

class Physics {
public:
    // One enabled collider on an active object of a live scene that the circle touches, or
    // nullptr. Where several do, the one drawn last (on top) wins.
    static Collider* OverlapCircle(Vec2 point, float radius);
};

}  // namespace engine
