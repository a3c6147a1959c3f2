#pragma once
// A tappable control. It fires when a press that began on it is released on it; while held
// its image shows the pressed look (another sprite, or a darker tint) and it is drawn a
// little smaller; when not interactable it shows the disabled look and ignores taps.
#include <functional>

#include "engine/core/ActionList.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    ActionList onClick;
    Ref<Image> targetImage;          // none: the Image on the same object
    SpriteRef pressedSprite;         // none: the image tinted with pressedColor
    Color pressedColor{0.8f, 0.8f, 0.8f, 1};
    SpriteRef disabledSprite;        // none: the image tinted with disabledColor
    Color disabledColor{0.79f, 0.76f, 0.72f, 0.85f};
    float pressedScale = 0.95f;
    // Where the children move while held, in reference px: the art's pressed buttons have
    // their face 7 px lower, so their labels want (0, -7).
    Vec2 pressedContentOffset;

    // Fires onClick as a tap would (scripts, tutorials); nothing when hidden or not interactable.
    void Click();
    bool IsPressed() const { return pointer_.held && pointer_.over; }

    Image* TargetImage() const;
    UiVisual DrawVisual() const override;
    UiVisual ContentVisual() const override;

    void OnCreate() override { ApplyLook(); }
    void OnShow() override { ApplyLook(); }
    void OnHide() override;
    void OnFrame() override;

    // Called on every click of every button, after its actions (the click sound).
    static void AddClickListener(std::function<void(Button&)> listener);
    static void ClearClickListeners();

    static void Describe(ClassBuilder<Button>& c);

private:
    void ApplyLook();
};

}  // namespace engine
