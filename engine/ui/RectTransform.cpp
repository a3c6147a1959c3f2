/*
 * Works out a UI object's rectangle from its anchors, pivot and size, and shifts its local
 * position when what it is laid out against changes. basis_ holds the parent, parent rect, anchors
 * and pivot the position was last worked out from. Sync compares it with the present state and
 * moves the object by the change in anchor reference point. The queries and setters that depend on
 * the position therefore call Sync before they read or write it.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/input/ScreenMapping.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Describe(ClassBuilder<RectTransform>& c) {
    c.Field("anchorMin", &RectTransform::anchorMin);
    c.Field("anchorMax", &RectTransform::anchorMax);
    c.Field("pivot", &RectTransform::pivot);
    c.Field("anchoredPosition", &RectTransform::anchoredPosition);
    c.Field("sizeDelta", &RectTransform::sizeDelta);
}
TINY_CLASS(RectTransform);

RectTransform::RectTransform(const RectTransform& other)
    : Component(other),
      anchorMin(other.anchorMin),
      anchorMax(other.anchorMax),
      pivot(other.pivot),
      anchoredPosition(other.anchoredPosition),
      sizeDelta(other.sizeDelta) {
    // A copy of a live object starts where the original is now, not where it was authored.
    if (other.laidOut_ && other.gameObject()) {
        // basis_ and laidOut_ are not copied, so the copy's first Sync places it afresh from the
        // offset computed here.
        Basis b = other.CurrentBasis();
        anchoredPosition = other.gameObject()->transform.localPosition.xy() - AnchorReference(b);
    }
}

UiRect RectTransform::ParentRectFor(const GameObject* parent) {
    if (!parent) return {};
    if (parent->GetComponent<Canvas>()) return Canvas::ReferenceRect();
    if (auto* rt = parent->GetComponent<RectTransform>()) return rt->Rect();
    return {};
}

UiRect RectTransform::Rect() const {
    GameObject* o = gameObject();
    if (o && o->GetComponent<Canvas>()) return Canvas::ReferenceRect();
    UiRect parent = ParentRectFor(o ? o->Parent() : nullptr);
    float w = parent.w * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    float h = parent.h * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

ScreenRect RectTransform::ToScreen(const GameObject* object, const UiRect& r) {
    Vec3 p = object->transform.Position();
    Vec3 k = object->transform.LossyScale();
    ScreenRect s{p.x + r.x * k.x, p.y + r.y * k.y, r.w * k.x, r.h * k.y};
    // A negative scale mirrors the rect; callers get the same area with a positive size. For
    // example, x 100 with width -40 becomes x 60 with width 40.
    if (s.w < 0) {
        s.x += s.w;
        s.w = -s.w;
    }
    if (s.h < 0) {
        s.y += s.h;
        s.h = -s.h;
    }
    return s;
}

ScreenRect RectTransform::GetScreenRect() const {
    // Syncs this object only, so its ancestors must already be laid out for the world position to
    // be current.
    const_cast<RectTransform*>(this)->Sync();
    return ToScreen(gameObject(), Rect());
}

RectTransform::Basis RectTransform::CurrentBasis() const {
    Basis b;
    b.parent = gameObject() ? gameObject()->Parent() : nullptr;
    b.parentRect = ParentRectFor(b.parent);
    b.anchorMin = anchorMin;
    b.anchorMax = anchorMax;
    b.pivot = pivot;
    return b;
}

// The point at the pivot's fraction of the way between the anchors, in the parent's pivot-relative
// units. A parent rect from -100, 200 wide, with anchors 0.25 to 0.75 and pivot 0 gives -100 + 200
// * 0.25 = -50.
Vec2 RectTransform::AnchorReference(const Basis& b) {
    const UiRect& p = b.parentRect;
    return {p.x + p.w * (b.anchorMin.x + (b.anchorMax.x - b.anchorMin.x) * b.pivot.x),
            p.y + p.h * (b.anchorMin.y + (b.anchorMax.y - b.anchorMin.y) * b.pivot.y)};
}

void RectTransform::Sync() {
    GameObject* o = gameObject();
    // A canvas is placed by the screen mapping, not by its parent.
    if (!o || o->GetComponent<Canvas>()) return;
    Basis now = CurrentBasis();
    // Leaving here when nothing changed keeps a position that was written straight to the
    // transform.
    if (laidOut_ && now == basis_) return;
    Vec3& local = o->transform.localPosition;
    if (!laidOut_) {
        Vec2 at = AnchorReference(now) + anchoredPosition;
        local.x = at.x;
        local.y = at.y;
    } else if (now.parent == basis_.parent) {
        // Same parent, new anchors, pivot or parent size: keep the anchored position.
        Vec2 anchored = local.xy() - AnchorReference(basis_);
        // For example, anchored to the right edge of a parent that grows from 200 to 300 about its
        // centre: the reference goes from 100 to 150, so a position of 90 (offset -10) becomes
        // 140.
        Vec2 at = AnchorReference(now) + anchored;
        local.x = at.x;
        local.y = at.y;
    }
    // A new parent: SetParent has already kept the world position; nothing to move.
    basis_ = now;
    laidOut_ = true;
}

Vec2 RectTransform::AnchoredPosition() {
    if (!gameObject()) return anchoredPosition;
    Sync();
    return gameObject()->transform.localPosition.xy() - AnchorReference(basis_);
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    // Stored even without an object or a first layout, because the first Sync places the object
    // from this field.
    anchoredPosition = position;
    if (!gameObject()) return;
    Sync();
    Vec2 at = AnchorReference(basis_) + position;
    gameObject()->transform.localPosition.x = at.x;
    gameObject()->transform.localPosition.y = at.y;
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // Settles a pending change of parent first. Otherwise the second Sync would see a new parent
    // and new anchors together, take the position as already right and not move the object to the
    // new anchors.
    Sync();
    anchorMin = min;
    anchorMax = max;
    Sync();
}

void RectTransform::SetPivot(Vec2 p) {
    Sync();
    pivot = p;
    Sync();
}

void RectTransform::SetSize(Vec2 size) {
    UiRect parent = ParentRectFor(gameObject() ? gameObject()->Parent() : nullptr);
    // The inverse of Rect(): for a width of 120 in a parent 200 wide with an anchor span of 0.5,
    // sizeDelta becomes 20. The own position does not depend on it; children notice the new parent
    // rect at their next Sync.
    sizeDelta = {size.x - parent.w * (anchorMax.x - anchorMin.x), size.y - parent.h * (anchorMax.y - anchorMin.y)};
}

}  // namespace engine
