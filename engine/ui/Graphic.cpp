/*
 * Places a graphic's rect on the screen and tests taps against that same rect, so what is hit
 * follows the current layout.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"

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
    // A rect without area takes no taps.
    return r.w > 0 && r.h > 0 && r.Contains(screen);
}

}  // namespace engine
