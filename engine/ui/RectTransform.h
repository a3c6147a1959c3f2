#pragma once
// A UI object's rectangle, laid out against its parent's rectangle the way Unity's
// RectTransform is: anchors (fractions of the parent's rect), a pivot (fraction of its
// own rect), the pivot's offset from the anchors, and a size added to the anchors' span.
//
// The object's Transform stays the truth for where it is: its local position is the
// pivot's position relative to the parent's pivot, in the parent's units. The rect fields
// only decide the size, and the position once (on creation, or when anchors, pivot or the
// parent's rect change, keeping the anchored position).
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/RenderDevice.h"

namespace engine {

class GameObject;

// A rect in some object's local units: the bottom-left corner and the size, y up.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    Vec2 Min() const { return {x, y}; }
    Vec2 Size() const { return {w, h}; }
    Vec2 Centre() const { return {x + w / 2, y + h / 2}; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;  // as authored; AnchoredPosition() is the live value
    Vec2 sizeDelta{100, 100};

    RectTransform() = default;
    RectTransform(const RectTransform& other);

    // This object's rect relative to its pivot, in its own units.
    UiRect Rect() const;
    Vec2 Size() const { return Rect().Size(); }
    // The rect in screen pixels (y up), from the world position and scale; rotation ignored.
    ScreenRect GetScreenRect() const;

    // The pivot's offset from the anchors' reference point, from the transform.
    Vec2 AnchoredPosition();
    void SetAnchoredPosition(Vec2 position);
    void SetSizeDelta(Vec2 size) { sizeDelta = size; }
    // Changing anchors or pivot keeps the anchored position (the rect moves with them).
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 p);
    // Width and height in own units, changing sizeDelta only.
    void SetSize(Vec2 size);

    // Brings the transform in line with changed anchors, pivot or parent rect. The UI
    // layout calls it every frame, parents first; queries call it too.
    void Sync();

    void OnCreate() override { Sync(); }

    // The rect children of `object` lay out against: a root canvas's reference rect, a
    // RectTransform's rect, or an empty rect at the object's origin.
    static UiRect ParentRectFor(const GameObject* parent);
    // Screen pixels of a local rect of `object`.
    static ScreenRect ToScreen(const GameObject* object, const UiRect& local);

    static void Describe(ClassBuilder<RectTransform>& c);

private:
    struct Basis {
        const GameObject* parent = nullptr;
        UiRect parentRect;
        Vec2 anchorMin, anchorMax, pivot;
        bool operator==(const Basis&) const = default;
    };
    Basis CurrentBasis() const;
    static Vec2 AnchorReference(const Basis& b);

    // What the transform's position was last laid out against; unset until the first Sync.
    Basis basis_;
    bool laidOut_ = false;
};

}  // namespace engine
