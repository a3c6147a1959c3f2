#pragma once
// Base of UI controls that take the pointer (buttons, sliders). A control receives a press
// only when it is the nearest control above the topmost tap-taking graphic under the
// pointer, so a panel on top always shields what is beneath it.
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;

    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }

    // Whether this control would receive a press at a screen point now.
    bool ReceivesAt(Vec2 screen) const;
    // How the control and its children are drawn now (a held button is smaller).
    virtual UiVisual DrawVisual() const { return {}; }
    // Extra placement for the children only (a label following a pressed button's face).
    virtual UiVisual ContentVisual() const { return {}; }

    void OnHide() override { pointer_ = {}; }

protected:
    // Press state; a copy starts unpressed.
    struct PointerState {
        bool held = false;  // the press began on this control and is still down
        bool over = false;  // ...and the pointer is on it now
        PointerState() = default;
        PointerState(const PointerState&) {}
        PointerState& operator=(const PointerState&) = default;
    };
    PointerState pointer_;
};

}  // namespace engine
