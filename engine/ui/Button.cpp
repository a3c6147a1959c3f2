/*
 * Turns pointer input into a button's look and its click. Each frame OnFrame updates the shared
 * press state in pointer_, ApplyLook derives the image's state from it, and a completed tap ends
 * in Click, which runs the button's own actions and then the listeners common to all buttons. The
 * two visual methods read the same press state.
 */
#include "engine/ui/Button.h"

#include <vector>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/AssetRefCodec.h"

namespace engine {
namespace {

std::vector<std::function<void(Button&)>>& ClickListeners() {
    static std::vector<std::function<void(Button&)>> listeners;
    return listeners;
}

}  // namespace

void Button::Describe(ClassBuilder<Button>& c) {
    c.Field("interactable", &Button::interactable);
    c.Field("onClick", &Button::onClick);
    c.Field("targetImage", &Button::targetImage);
    c.Field("pressedSprite", &Button::pressedSprite);
    c.Field("pressedColor", &Button::pressedColor);
    c.Field("disabledSprite", &Button::disabledSprite);
    c.Field("disabledColor", &Button::disabledColor);
    c.Field("pressedScale", &Button::pressedScale);
    c.Field("pressedContentOffset", &Button::pressedContentOffset);
    c.Operation("Click", &Button::Click);
    c.Operation("SetInteractable", &Button::SetInteractable);
}
TINY_CLASS(Button);

void Button::AddClickListener(std::function<void(Button&)> listener) { ClickListeners().push_back(std::move(listener)); }
void Button::ClearClickListeners() { ClickListeners().clear(); }

Image* Button::TargetImage() const {
    if (Image* image = targetImage.Get()) return image;
    return gameObject() ? gameObject()->GetComponent<Image>() : nullptr;
}

void Button::Click() {
    if (!interactable || !gameObject() || !gameObject()->ActiveInHierarchy()) return;
    Ref<Button> self(this);
    onClick.Invoke();
    // An action may have destroyed the button; listeners then hear nothing.
    if (!self) return;
    // Iterates over a copy, so a listener that adds or clears listeners cannot invalidate this
    // loop.
    auto listeners = ClickListeners();
    for (auto& l : listeners) l(*this);
}

void Button::OnHide() {
    Selectable::OnHide();
    ApplyLook();
}

void Button::OnFrame() {
    Vec2 at = Input::PointerPosition();
    if (Input::PointerBegan()) {
        pointer_.held = interactable && ReceivesAt(at);
        pointer_.over = pointer_.held;
    }
    bool fire = false;
    if (pointer_.held) {
        // Sliding off a held button drops the pressed look and sliding back restores it; only the
        // position at release decides the click.
        pointer_.over = ReceivesAt(at);
        // The second test also ends a press whose release was not reported. A press and release in
        // one frame still fires, since held was set just above.
        if (Input::PointerEnded() || !Input::PointerHeld()) {
            fire = pointer_.over && interactable;
            pointer_ = {};
        }
    }
    ApplyLook();
    // Comes last because an action may destroy the button; pointer_ is already reset and the look
    // updated.
    if (fire) Click();
}

void Button::ApplyLook() {
    Image* image = TargetImage();
    if (!image) return;
    // Tested before the press, so a button disabled while held shows the disabled look at once.
    if (!interactable) {
        if (disabledSprite.IsSet()) image->SetStateLook({}, &disabledSprite);
        else image->SetStateLook(disabledColor, nullptr);
    } else if (IsPressed()) {
        if (pressedSprite.IsSet()) image->SetStateLook({}, &pressedSprite);
        else image->SetStateLook(pressedColor, nullptr);
    } else {
        image->SetStateLook({}, nullptr);
    }
}

UiVisual Button::DrawVisual() const {
    if (!IsPressed() || pressedScale == 1) return {};
    ScreenRect r;
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) r = rt->GetScreenRect();
    else if (Image* image = TargetImage()) r = image->GetScreenRect();
    else return {};
    // The pivot is the rect's centre: x 100 with width 200 gives 200.
    return UiVisual::ScaleAbout({r.x + r.w / 2, r.y + r.h / 2}, pressedScale);
}

UiVisual Button::ContentVisual() const {
    if (!IsPressed() || (pressedContentOffset.x == 0 && pressedContentOffset.y == 0)) return {};
    // Converts the offset by the object's overall scale: (0, -7) at scale 2 becomes (0, -14).
    Vec3 k = gameObject()->transform.LossyScale();
    return {1, {pressedContentOffset.x * k.x, pressedContentOffset.y * k.y}};
}

}  // namespace engine
