#pragma once
// A value from 0 to 1 set by dragging across the slider's rect. The fill's right anchor
// and the handle's anchors follow the value.
#include "engine/core/ActionList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable {
public:
    float value = 0;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    // Entries with no argument of their own whose operation takes a float get the value.
    ActionList onValueChanged;

    // Sets the value (clamped) and calls onValueChanged when it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    bool IsDragging() const { return pointer_.held; }

    // The value a pointer at this screen x stands for.
    float ValueAtScreenX(float x) const;

    void OnCreate() override { UpdateVisuals(); }
    void OnShow() override { UpdateVisuals(); }
    void OnFrame() override;

    static void Describe(ClassBuilder<Slider>& c);

private:
    void UpdateVisuals();
    void Notify();
};

}  // namespace engine
