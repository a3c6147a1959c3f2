#pragma once
// Orthographic camera: shows 2 × orthographicSize world units across the reference canvas's
// height, centred on its object's position.
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/ScreenMapping.h"

namespace engine {

// How world points land on the screen: a world point at `worldCentre` is drawn at
// `screenCentre` (pixels, y up), `pixelsPerUnit` screen pixels per world unit.
struct Projection {
    Vec2 worldCentre;
    Vec2 screenCentre;
    float pixelsPerUnit = 1;
    Vec2 ToScreen(Vec3 world) const {
        return {screenCentre.x + (world.x - worldCentre.x) * pixelsPerUnit,
                screenCentre.y + (world.y - worldCentre.y) * pixelsPerUnit};
    }
};

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.31f, 0.76f, 0.88f, 1};

    // Screen pixels (y up) <-> world.
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;
    // Screen pixels per world unit.
    float PixelsPerUnit() const;
    Projection GetProjection() const;

    // The first camera on an active object of the open scenes, or nullptr.
    static Camera* Main();

    static void Describe(ClassBuilder<Camera>& c);

private:
    const ScreenMapping& Mapping() const { return ScreenMapping::Current(); }
};

}  // namespace engine
