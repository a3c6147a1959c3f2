#pragma once
// The portrait reference canvas (1080×1920) letterboxed into the real screen, inside what the
// notch and rounded corners leave of it: the one mapping the renderer, the UI and scripted
// taps share.
#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

struct ScreenMapping {
    static constexpr float kReferenceWidth = 1080;
    static constexpr float kReferenceHeight = 1920;

    int screenWidth = 540;
    int screenHeight = 960;
    // Pixels the notch and rounded corners take from each edge (the world is drawn under them,
    // the canvas is not).
    float insetLeft = 0, insetRight = 0, insetTop = 0, insetBottom = 0;

    float SafeWidth() const { return std::max(1.0f, screenWidth - insetLeft - insetRight); }
    float SafeHeight() const { return std::max(1.0f, screenHeight - insetTop - insetBottom); }
    float Scale() const {
        return std::min(SafeWidth() / kReferenceWidth, SafeHeight() / kReferenceHeight);
    }
    // Bottom-left corner of the canvas on the screen (y up).
    Vec2 Origin() const {
        float k = Scale();
        return {insetLeft + (SafeWidth() - kReferenceWidth * k) / 2, insetBottom + (SafeHeight() - kReferenceHeight * k) / 2};
    }
    // A point on the canvas measured from its top-left corner (as in a screenshot) to screen
    // pixels with y up.
    Vec2 ReferenceTopLeftToScreen(Vec2 ref) const {
        float k = Scale();
        Vec2 o = Origin();
        return {o.x + ref.x * k, o.y + (kReferenceHeight - ref.y) * k};
    }
    // Canvas units with y up <-> screen pixels with y up.
    Vec2 CanvasToScreen(Vec2 canvas) const { return Origin() + canvas * Scale(); }
    Vec2 ScreenToCanvas(Vec2 screen) const { return (screen - Origin()) * (1.0f / Scale()); }

    static ScreenMapping& Current() {
        static ScreenMapping mapping;
        return mapping;
    }
};

}  // namespace engine
