#include "engine/input/Input.h"

namespace engine {
namespace {
Input* gInput = nullptr;
}

Input& Input::Current() {
    static Input fallback;
    return gInput ? *gInput : fallback;
}

void Input::SetCurrent(Input* input) { gInput = input; }

bool Input::PointerOverUI() {
    Input& in = Current();
    return in.hitTest_ && in.hitTest_(in.position_);
}

void Input::BeginFrame() {
    began_ = false;
    ended_ = false;
    if (pendingUp_) {
        // A press and release between two frames still counts as held for the frame it
        // began in; it ends on the next.
        held_ = false;
        ended_ = true;
        pendingUp_ = false;
    }
}

void Input::PointerDown(Vec2 screen) {
    position_ = screen;
    if (held_ && !pendingUp_) return;  // a second finger or a repeated event is not a new tap
    began_ = true;
    held_ = true;
    pendingUp_ = false;
}

void Input::PointerMove(Vec2 screen) { position_ = screen; }

void Input::PointerUp(Vec2 screen) {
    position_ = screen;
    if (!held_) return;
    if (began_) {
        pendingUp_ = true;  // began this frame: report the release next frame
        return;
    }
    held_ = false;
    ended_ = true;
}

}  // namespace engine
