#pragma once
// The root of a UI tree, drawn over the world. Its object is placed so that children's
// transforms are in reference-canvas units (1080×1920, y up, from the bottom-left) while
// their world positions come out in screen pixels: transform.Position() of any UI object
// is its place on the screen.
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas : public Component {
public:
    int sortingOrder = 0;  // canvases draw in this order, then in scene order

    // Scale and position from the current screen mapping.
    void ApplyLayout();
    // Screen pixels per canvas unit.
    float Scale() const;
    // The canvas on top of a UI object's branch, or nullptr for a world object.
    static Canvas* Of(const GameObject* object);
    // The rect every canvas has in its own units: pivot at the bottom-left.
    static UiRect ReferenceRect();

    void OnCreate() override;
    void OnShow() override;
    void OnFrame() override { ApplyLayout(); }

    static void Describe(ClassBuilder<Canvas>& c);
};

}  // namespace engine
