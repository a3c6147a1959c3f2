#pragma once
// The portrait reference canvas (1080×1920) letterboxed into the real screen: the one
// mapping the renderer, the UI and scripted taps share.
#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

struct ScreenMapping {
    static constexpr float kReferenceWidth = 1080;
    static constexpr float kReferenceHeight = 1920;

    int screenWidth = 540;
    int screenHeight = 960;

    float Scale() const {
        return std::min(screenWidth / kReferenceWidth, screenHeight / kReferenceHeight);
    }
    // Bottom-left corner of the canvas on the screen (y up).
    Vec2 Origin() const {
        float k = Scale();
        return {(screenWidth - kReferenceWidth * k) / 2, (screenHeight - kReferenceHeight * k) / 2};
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
