/*
 * Draws the sprites of a world branch inside a UI rect, scaled to fit and clipped to it. Each Draw
 * gathers the shown sprites again but reuses the bounds measured when the set last changed, then
 * builds a projection centred on those bounds.
 */
#include "engine/ui/WorldViewport.h"

#include <algorithm>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

void WorldViewport::Describe(ClassBuilder<WorldViewport>& c) {
    c.Field("target", &WorldViewport::target);
    c.Field("color", &WorldViewport::color);
    c.Field("padding", &WorldViewport::padding);
    c.Field("maxPixelsPerUnit", &WorldViewport::maxPixelsPerUnit);
}
TINY_CLASS(WorldViewport);

namespace {

void CollectShown(GameObject* o, std::vector<SpriteRenderer*>& out) {
    if (!o->ActiveSelf()) return;
    for (auto& c : o->Components())
        if (auto* s = dynamic_cast<SpriteRenderer*>(c.get()); s && s->sprite.IsSet()) out.push_back(s);
    for (auto& child : o->Children()) CollectShown(child.get(), out);
}

}  // namespace

void WorldViewport::Draw(UiDrawContext& ctx) {
    GameObject* branch = target.Get();
    if (!branch || color.a <= 0) return;
    sprites_.clear();
    CollectShown(branch, sprites_);
    if (sprites_.empty()) return;

    Vec2 at = branch->transform.Position().xy();
    // The set is recognised by its first sprite and its count. front() is still the first in tree
    // order here, because the sort by sortingOrder comes later.
    if (fittedFirst_.Get() != sprites_.front() || sprites_.size() != fittedCount_) {
        fittedFirst_.Reset(sprites_.front());
        fittedCount_ = sprites_.size();
        fittedLo_ = {1e30f, 1e30f};
        fittedHi_ = {-1e30f, -1e30f};
        for (SpriteRenderer* s : sprites_) {
            Vec2 a, b;
            s->WorldBounds(a, b);
            fittedLo_ = {std::min(fittedLo_.x, a.x), std::min(fittedLo_.y, a.y)};
            fittedHi_ = {std::max(fittedHi_.x, b.x), std::max(fittedHi_.y, b.y)};
        }
        // Stored relative to the branch, so moving the branch needs no new measurement.
        fittedLo_ = fittedLo_ - at;
        fittedHi_ = fittedHi_ - at;
    }
    Vec2 lo = fittedLo_ + at, hi = fittedHi_ + at;
    ScreenRect r = ctx.visual.Apply(GetScreenRect());
    float pixels = ctx.canvasScale * ctx.visual.scale;  // screen pixels per canvas pixel
    float pad = padding * pixels;
    float w = r.w - 2 * pad, h = r.h - 2 * pad;
    Vec2 extent = hi - lo;
    if (w <= 0 || h <= 0 || extent.x <= 0 || extent.y <= 0) return;
    // The smaller ratio lets both sides fit: 200 by 100 pixels for 4 by 4 units gives min(50, 25)
    // = 25. The limit is in canvas pixels, so 10 at 2 screen pixels each caps it at 20.
    float ppu = std::min(w / extent.x, h / extent.y);
    if (maxPixelsPerUnit > 0) ppu = std::min(ppu, maxPixelsPerUnit * pixels);

    Projection view{(lo + hi) * 0.5f, {r.x + r.w / 2, r.y + r.h / 2}, ppu};
    // Stable, so sprites with equal sortingOrder draw in tree order.
    std::stable_sort(sprites_.begin(), sprites_.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    // Animation can carry a sprite beyond the bounds measured earlier; the clip cuts it off at the
    // rect, padding included.
    ctx.device.PushClip(r);
    for (SpriteRenderer* s : sprites_) s->Draw(ctx.device, view, color);
    ctx.device.PopClip();
}

}  // namespace engine
