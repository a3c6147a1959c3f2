/*
 * Turns a held pointer into a value from 0 to 1, moves the fill and handle to match, and runs the
 * listed actions when the value changes. OnFrame decides on the press whether a drag begins, then
 * feeds the pointer's position to SetValue until release. The visuals are refreshed each frame, so
 * a value written straight to the field also shows, but without running the actions.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// The argument kind of the operation an action would call, or None when unknown.
ArgKind OperationArg(GameObject* target, const std::string& component, const std::string& operation) {
    if (!target) return ArgKind::None;
    for (auto& c : target->Components()) {
        const ClassInfo* info = c->Class();
        if (!info || (!component.empty() && info->name != component)) continue;
        if (const OperationInfo* op = info->FindOperation(operation)) return op->arg;
        // The named component lacks the operation, so the search ends; with no name given it goes
        // on through the other components.
        if (!component.empty()) break;
    }
    return ArgKind::None;
}

}  // namespace

void Slider::Describe(ClassBuilder<Slider>& c) {
    c.Field("interactable", &Slider::interactable);
    c.Field("value", &Slider::value);
    c.Field("fillRect", &Slider::fillRect);
    c.Field("handleRect", &Slider::handleRect);
    c.Field("onValueChanged", &Slider::onValueChanged);
    c.Operation("SetValue", &Slider::SetValue);
    c.Operation("SetInteractable", &Slider::SetInteractable);
}
TINY_CLASS(Slider);

void Slider::SetValueWithoutNotify(float v) {
    value = Clamp01(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    float old = value;
    SetValueWithoutNotify(v);
    // Compared after clamping, so dragging further past an end, say from 1 to 1.3, notifies
    // nobody.
    if (value != old) Notify();
}

void Slider::Notify() {
    // Copied first: an action may change the list's owner.
    std::vector<Action> actions = onValueChanged.actions;
    // An action may destroy this slider; self then turns empty and the loop stops before touching
    // it again. The copy in v gives each action the same value even if an earlier one set the
    // slider anew.
    Ref<Slider> self(this);
    float v = value;
    for (const Action& a : actions) {
        GameObject* target = a.target.Get();
        if (std::holds_alternative<std::monostate>(a.arg) && OperationArg(target, a.component, a.operation) == ArgKind::Float)
            InvokeOnObject(target, a.component, a.operation, v);
        else
            InvokeOnObject(target, a.component, a.operation, a.arg);
        if (!self) return;
    }
}

// For a rect 200 pixels wide starting at 100, a pointer at 150 gives 0.25 and one at 350 gives 1.
// Without a usable rect the current value comes back, so a drag changes nothing.
float Slider::ValueAtScreenX(float x) const {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt) return value;
    ScreenRect r = rt->GetScreenRect();
    if (r.w <= 0) return value;
    return Clamp01((x - r.x) / r.w);
}

void Slider::OnFrame() {
    Vec2 at = Input::PointerPosition();
    // Decided only on the frame of the press: sliding in from outside starts no drag, and leaving
    // the rect does not end one.
    if (Input::PointerBegan()) pointer_.held = interactable && ReceivesAt(at);
    if (pointer_.held) {
        // Runs before the release check, so the position on the release frame still counts.
        if (interactable) SetValue(ValueAtScreenX(at.x));
        if (Input::PointerEnded() || !Input::PointerHeld()) pointer_ = {};
    }
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    value = Clamp01(value);
    if (RectTransform* fill = fillRect.Get()) {
        if (fill->anchorMax.x != value) fill->SetAnchors(fill->anchorMin, {value, fill->anchorMax.y});
    }
    if (RectTransform* handle = handleRect.Get()) {
        // Both horizontal anchors sit at the value, so the handle keeps its own width while it
        // moves.
        if (handle->anchorMin.x != value || handle->anchorMax.x != value)
            handle->SetAnchors({value, handle->anchorMin.y}, {value, handle->anchorMax.y});
    }
}

}  // namespace engine
