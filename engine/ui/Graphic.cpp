/*
 * Finds where a graphic lies on the screen and whether a tap hits it: the local rect, which
 * subclasses may override, is turned into screen pixels and compared with the canvas and screen
 * rects taken from the current ScreenMapping.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/input/ScreenMapping.h"

namespace engine {

UiRect Graphic::LocalRect() const {
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) return rt->Rect();
    return {};
}

ScreenRect Graphic::GetScreenRect() const {
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) rt->Sync();
    return RectTransform::ToScreen(gameObject(), LocalRect());
}

bool Graphic::RaycastHit(Vec2 screen) const {
    if (!raycastTarget) return false;
    ScreenRect r = GetScreenRect();
    if (r.w <= 0 || r.h <= 0) return false;
    // A point in the bars beside the canvas is outside every canvas-sized rect, so a backdrop is
    // also tested against the whole screen.
    return r.Contains(screen) || (CoversCanvas(r, CanvasOnScreen()) && WholeScreen().Contains(screen));
}

bool Graphic::CoversCanvas(const ScreenRect& r, const ScreenRect& c) {
    // Half a pixel of slack keeps rounding in the layout from disqualifying a full-size rect.
    constexpr float kSlack = 0.5f;
    return r.x <= c.x + kSlack && r.y <= c.y + kSlack && r.x + r.w >= c.x + c.w - kSlack && r.y + r.h >= c.y + c.h - kSlack;
}

ScreenRect Graphic::CanvasOnScreen() {
    const ScreenMapping& m = ScreenMapping::Current();
    Vec2 o = m.Origin();
    return {o.x, o.y, ScreenMapping::kReferenceWidth * m.Scale(), ScreenMapping::kReferenceHeight * m.Scale()};
}

ScreenRect Graphic::WholeScreen() {
    const ScreenMapping& m = ScreenMapping::Current();
    return {0, 0, static_cast<float>(m.screenWidth), static_cast<float>(m.screenHeight)};
}

}  // namespace engine
