#pragma once
// The one pointer (left mouse button or first touch), as seen during the current frame.
// Screen positions are pixels with the origin at the bottom-left and y up, like world space.
// Fed by platform events or by the script runner between frames.
#include <functional>

#include "engine/core/Math.h"

namespace engine {

class Input {
public:
    // Queries for game code.
    static bool PointerBegan() { return Current().began_; }
    static bool PointerEnded() { return Current().ended_; }
    static bool PointerHeld() { return Current().held_; }
    static Vec2 PointerPosition() { return Current().position_; }
    // Whether the pointer is over a UI element that takes taps (the UI fills the hit test).
    static bool PointerOverUI();

    // Feeding, between frames.
    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);
    // Called by the frame loop before the frame's events: edges last one frame.
    void BeginFrame();

    using HitTest = std::function<bool(Vec2 screen)>;
    void SetUIHitTest(HitTest test) { hitTest_ = std::move(test); }

    static Input& Current();
    static void SetCurrent(Input* input);

private:
    bool began_ = false, ended_ = false, held_ = false;
    bool pendingUp_ = false;
    Vec2 position_;
    HitTest hitTest_;
};

}  // namespace engine
