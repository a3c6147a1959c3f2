/*
 * Draws the canvases of live scenes and finds what lies under a screen point. Drawing takes
 * canvases by rising sortingOrder, and in each object its own graphics before its children; hit
 * tests walk the same order backwards, so the graphic drawn last answers first. Both apply a
 * canvas's layout before they read its rects. One context travels down the tree while drawing, and
 * each node puts back what it changed, so siblings start from the same state.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScreenMapping.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScreenOverflow.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

void CollectCanvases(GameObject* o, std::vector<Canvas*>& out) {
    if (!o->ActiveSelf()) return;
    if (auto* c = o->GetComponent<Canvas>()) {
        out.push_back(c);
        return;  // canvases inside are part of this one
    }
    for (auto& child : o->Children()) CollectCanvases(child.get(), out);
}

// Last drawn first: children from the last, then the object's own graphics.
Graphic* RaycastNode(GameObject* o, Vec2 p) {
    if (!o->ActiveSelf()) return nullptr;
    const auto& children = o->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Graphic* g = RaycastNode(it->get(), p)) return g;
    const auto& components = o->Components();
    for (auto it = components.rbegin(); it != components.rend(); ++it)
        if (auto* g = dynamic_cast<Graphic*>(it->get()); g && g->RaycastHit(p)) return g;
    return nullptr;
}

// Sync runs before the graphics and the children, since a child's rect is laid out against its
// parent's.
void DrawNode(GameObject* o, UiDrawContext& ctx) {
    if (!o->ActiveSelf()) return;
    // A branch drawn to the screen's edges: the canvas's clip is lifted until it is done.
    if (o->GetComponent<ScreenOverflow>() && !ctx.device.HasPushedClip() && !ctx.overflowing) {
        ctx.device.SetBaseClip(nullptr);
        // Set before the same node is entered again, so the second entry passes this test instead
        // of recursing without end. Marked objects deeper down then draw as plain ones, and the
        // outermost puts the clip back.
        ctx.overflowing = true;
        DrawNode(o, ctx);
        ctx.overflowing = false;
        ctx.device.SetBaseClip(&ctx.canvasRect);
        return;
    }
    if (auto* rt = o->GetComponent<RectTransform>()) rt->Sync();
    UiVisual outer = ctx.visual;
    for (auto& c : o->Components())
        if (auto* s = dynamic_cast<Selectable*>(c.get())) ctx.visual = s->DrawVisual().Then(ctx.visual);
    for (auto& c : o->Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get())) g->Draw(ctx);
    if (o->ChildCount() == 0) {
        ctx.visual = outer;
        return;
    }
    // Added on top of DrawVisual, after the object's own graphics are drawn, so only the children
    // move with it.
    for (auto& c : o->Components())
        if (auto* s = dynamic_cast<Selectable*>(c.get())) ctx.visual = s->ContentVisual().Then(ctx.visual);
    for (auto& child : o->Children()) DrawNode(child.get(), ctx);
    ctx.visual = outer;
}

}  // namespace

void UiSystem::Install() {
    // The static's initialiser runs once, so a repeated Install does not add a second pass and
    // draw the UI twice; the hit test below is set again on each call.
    static bool registered = [] {
        RenderSystem::AddOverlayPass(&UiSystem::Draw);
        RenderSystem::SetUILocator(&UiSystem::ScreenCentreOf);
        return true;
    }();
    (void)registered;
    Input::Current().SetUIHitTest([](Vec2 screen) { return RaycastAt(screen) != nullptr; });
}

std::vector<Canvas*> UiSystem::Canvases() {
    std::vector<Canvas*> out;
    for (auto& scene : SceneManager::Current().Scenes())
        if (scene->IsLive())
            for (auto& root : scene->Roots()) CollectCanvases(root.get(), out);
    // Stable, so canvases of equal order keep scene and root order: orders 1, 0, 1 come out as
    // second, first, third.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

Graphic* UiSystem::RaycastAt(Vec2 screen) {
    std::vector<Canvas*> canvases = Canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        (*it)->ApplyLayout();
        if (Graphic* g = RaycastNode((*it)->gameObject(), screen)) return g;
    }
    return nullptr;
}

// Climbs from the topmost graphic only, so one with no control above it yields null even when a
// control lies beneath. Whether the control is interactable is left to the caller.
Selectable* UiSystem::HandlerAt(Vec2 screen) {
    Graphic* g = RaycastAt(screen);
    for (GameObject* o = g ? g->gameObject() : nullptr; o; o = o->Parent())
        if (auto* s = o->GetComponent<Selectable>()) return s;
    return nullptr;
}

// Empty for null or an object outside a canvas.
std::optional<Vec2> UiSystem::ScreenCentreOf(GameObject* object) {
    Canvas* canvas = object ? Canvas::Of(object) : nullptr;
    if (!canvas) return std::nullopt;
    canvas->ApplyLayout();
    ScreenRect r;
    if (auto* rt = object->GetComponent<RectTransform>()) r = rt->GetScreenRect();
    else if (auto* g = object->GetComponent<Graphic>()) r = g->GetScreenRect();
    else return object->transform.Position().xy();
    return Vec2{r.x + r.w / 2, r.y + r.h / 2};
}

void UiSystem::Draw(RenderDevice& device) {
    const ScreenMapping& m = ScreenMapping::Current();
    Vec2 origin = m.Origin();
    UiDrawContext ctx{device, m.Scale(),
                      {origin.x, origin.y, ScreenMapping::kReferenceWidth * m.Scale(), ScreenMapping::kReferenceHeight * m.Scale()},
                      {}};
    for (Canvas* canvas : Canvases()) {
        canvas->ApplyLayout();
        ctx.visual = {};
        DrawNode(canvas->gameObject(), ctx);
    }
}

}  // namespace engine
