/*
 * Draws a world object's picture through a projection, either once or repeated as tiles across its
 * rect. WorldSize feeds ScreenRectOf, which turns it into an unrotated rect in pixels, and both
 * Draw and Covers work from that rect. Draw then picks a raster made at the exact size or a
 * texture that gets stretched. The choice depends on the size left in lastW_ and lastH_ by the
 * previous call, so Draw carries state between calls although it is const.
 */
#include "engine/render/SpriteRenderer.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Arrivals.h"
#include "engine/scene/AssetRefCodec.h"

namespace engine {

void SpriteRenderer::Describe(ClassBuilder<SpriteRenderer>& c) {
    c.Field("sprite", &SpriteRenderer::sprite);
    c.Field("color", &SpriteRenderer::color);
    c.Field("flipX", &SpriteRenderer::flipX);
    c.Field("flipY", &SpriteRenderer::flipY);
    c.Field("sortingOrder", &SpriteRenderer::sortingOrder);
    c.Field("pivot", &SpriteRenderer::pivot);
    c.Field("size", &SpriteRenderer::size);
    c.Field("tiling", &SpriteRenderer::tiling);
    c.Field("textureOffset", &SpriteRenderer::textureOffset);
}
TINY_CLASS(SpriteRenderer);

// An explicit size counts only when both sides are positive; with one side zero the sprite's own
// size is used whole. A 384×192 picture then gives 2×1 units. Without a sprite the result is 0×0,
// which ScreenRectOf turns down.
Vec2 SpriteRenderer::WorldSize() const {
    if (size.x > 0 && size.y > 0) return size;
    Sprite* s = sprite.Get();
    if (!s) return {0, 0};
    return s->Size() * (1.0f / Sprite::kPixelsPerUnit);
}

void SpriteRenderer::WorldBounds(Vec2& min, Vec2& max) const {
    const Transform& t = gameObject()->transform;
    Vec3 scale = t.LossyScale();
    Vec2 world = WorldSize();
    // The scale's sign is dropped so that min stays below max for a mirrored object; at x = 2 with
    // width 4 and pivot 0.5 the range is 0 to 4.
    float w = world.x * std::fabs(scale.x), h = world.y * std::fabs(scale.y);
    Vec3 at = t.Position();
    min = {at.x - pivot.x * w, at.y - pivot.y * h};
    max = {min.x + w, min.y + h};
}

bool SpriteRenderer::ScreenRectOf(const Projection& view, ScreenRect& dst) const {
    const Transform& t = gameObject()->transform;
    Vec3 scale = t.LossyScale();
    Vec2 world = WorldSize();
    float ppu = view.pixelsPerUnit;
    float w = world.x * std::fabs(scale.x) * ppu, h = world.y * std::fabs(scale.y) * ppu;
    // From half a pixel up, lround gives at least 1, so an untiled draw never asks for a raster
    // with a zero side.
    if (w < 0.5f || h < 0.5f) return false;
    Vec2 at = view.ToScreen(t.Position());
    dst = {at.x - pivot.x * w, at.y - pivot.y * h, w, h};
    return true;
}

bool SpriteRenderer::Covers(const Projection& view, const ScreenRect& rect) const {
    Sprite* s = sprite.Get();
    ScreenRect dst;
    // LooksOpaque speaks of the last raster made and starts out false. Any rotation rules covering
    // out, because ScreenRectOf describes the unrotated rect.
    if (!s || !s->LooksOpaque() || color.a < 1 || gameObject()->transform.Rotation() != 0) return false;
    if (!ScreenRectOf(view, dst)) return false;
    return dst.x <= rect.x && dst.y <= rect.y && dst.x + dst.w >= rect.x + rect.w && dst.y + dst.h >= rect.y + rect.h;
}

void SpriteRenderer::Draw(RenderDevice& device, const Projection& view, Color tint) const {
    Sprite* s = sprite.Get();
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    // A sprite that is still arriving is reported as awaited; this frame then draws nothing for
    // it.
    if (!s && sprite.Arriving()) Arrivals::Awaited();
    if (!s || c.a <= 0) return;
    const Transform& t = gameObject()->transform;
    Vec3 scale = t.LossyScale();
    ScreenRect dst;
    if (!ScreenRectOf(view, dst)) return;
    float w = dst.w, h = dst.h;
    // The first draw counts as steady. When a width goes from 100 to 110, that frame draws
    // stretched, and the next one at 110 gets the exact raster. The size is stored before the
    // visibility test, so it keeps up while the picture is out of view.
    bool steady = (w == lastW_ && h == lastH_) || lastW_ < 0;
    lastW_ = w;
    lastH_ = h;
    Vec2 at = view.ToScreen(t.Position());
    // Whatever the rotation, the picture stays within its diagonal of the pivot.
    float reach = std::sqrt(w * w + h * h);
    // A 30×40 picture has a reach of 50, so the square tested is 100×100 around the pivot's screen
    // point.
    if (!device.MayShow({at.x - reach, at.y - reach, 2 * reach, 2 * reach})) return;
    DrawParams p;
    p.color = c;
    p.rotation = t.Rotation();
    p.pivot = pivot;
    // ScreenRectOf lost the sign of the scale, so mirroring comes back here; a set flip and a
    // negative scale cancel out.
    p.flipX = flipX != (scale.x < 0);
    p.flipY = flipY != (scale.y < 0);

    bool tiled = tiling.x != 1 || tiling.y != 1 || textureOffset.x != 0 || textureOffset.y != 0;
    if (!tiled) {
        if (steady && p.rotation == 0) {
            // Pixel for pixel: a raster of the drawn size, mirrored already, on whole pixels.
            if (const SpriteRaster* r = s->ExactRaster(device.Sdl(), static_cast<int>(std::lround(w)),
                                                       static_cast<int>(std::lround(h)), p.flipX, p.flipY)) {
                // The raster already holds the mirrored pixels, so leaving the flips set would
                // mirror them back.
                p.flipX = p.flipY = false;
                DrawRaster(device, *r, dst, p);
                return;
            }
        }
        // Reached while the size changes, when the picture is rotated, or when no exact raster
        // could be had.
        device.DrawTexture(s->TextureFor(device.Sdl(), w, h), dst, p);
        return;
    }
    // Repeat the sprite across the rect, shifted by the wrapped offset; rotation is not
    // supported for tiled drawing.
    float tx = std::max(1e-3f, tiling.x), ty = std::max(1e-3f, tiling.y);
    // The lower bound on tx and ty keeps a zero or negative tiling from dividing by zero; a width
    // of 300 with tiling 3 gives tiles of 100.
    float tileW = w / tx, tileH = h / ty;
    // Subtracting the floor wraps negative offsets too: -0.25 becomes 0.75 and 1.25 becomes 0.25,
    // so the first tile starts less than one tile before the rect.
    float ox = textureOffset.x - std::floor(textureOffset.x);
    float oy = textureOffset.y - std::floor(textureOffset.y);
    p.rotation = 0;
    // Tiles start before the rect and run past its end; the clip trims them. A return added before
    // PopClip would leave the clip in force.
    device.PushClip(dst);
    const SpriteRaster* r = steady ? s->ExactRaster(device.Sdl(), static_cast<int>(std::lround(tileW)),
                                                    static_cast<int>(std::lround(tileH)), p.flipX, p.flipY)
                                   : nullptr;
    if (r) {
        // Whole-pixel tiles that meet edge to edge, each copied as it is.
        p.flipX = p.flipY = false;
        p.opaque = r->opaque;
        float tw = static_cast<float>(r->w), th = static_cast<float>(r->h);
        // With the rect at 10, offset 0.25 and tiles of 100, the first tile starts at -15. Steps
        // then use the raster's rounded size instead of tileW, which keeps every tile on whole
        // pixels.
        float x0 = std::floor(dst.x - ox * tw), y0 = std::floor(dst.y - oy * th);
        for (float y = y0; y < dst.y + dst.h; y += th)
            for (float x = x0; x < dst.x + dst.w; x += tw)
                if (x + tw > dst.x && y + th > dst.y) device.DrawTexture(r->texture, {x, y, tw, th}, p);
    } else {
        SDL_Texture* texture = s->TextureFor(device.Sdl(), tileW, tileH);
        // Tiles have fractional steps here, so each is widened to leave no gap: a 33.4 wide tile
        // at 10.8 covers 10 to 45, and the next starts at 44.
        for (float y = dst.y - oy * tileH; y < dst.y + dst.h; y += tileH)
            for (float x = dst.x - ox * tileW; x < dst.x + dst.w; x += tileW)
                device.DrawTexture(texture, {std::floor(x), std::floor(y), std::ceil(tileW) + 1, std::ceil(tileH) + 1}, p);
    }
    device.PopClip();
}

}  // namespace engine
