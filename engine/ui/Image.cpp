/*
 * Draws a UI picture, or a plain rect when no sprite is set. Draw works out the screen rect and
 * the sprite, lets a backdrop spread over the whole screen, notes whether the size held since the
 * last drawing, then hands over to DrawRadial or DrawSliced or finishes with a fill or a single
 * texture. An unsliced sprite gets an exact raster, and a sliced one a joined picture, only while
 * that size holds. A button's look from SetStateLook reaches the drawing through DrawnColor and
 * DrawnSprite, while sizing keeps to the authored sprite.
 */
#include "engine/ui/Image.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Arrivals.h"
#include "engine/scene/AssetRefCodec.h"

namespace engine {
namespace {

// Clamping first keeps the product within 0 to 255; 0.5 gives 127.5, which rounds to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

// The sprite's aspect fitted inside the rect, centred.
ScreenRect Fit(const ScreenRect& r, Vec2 size) {
    if (size.x <= 0 || size.y <= 0) return r;
    // The smaller ratio lets both sides fit: a 100×50 sprite in a 200×200 rect gets k = 2 and
    // becomes 200×100, with 50 left below and above.
    float k = std::min(r.w / size.x, r.h / size.y);
    float w = size.x * k, h = size.y * k;
    return {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
}

}  // namespace

void SliceBorders::Describe(RecordBuilder<SliceBorders>& r) {
    r.Field("left", &SliceBorders::left);
    r.Field("top", &SliceBorders::top);
    r.Field("right", &SliceBorders::right);
    r.Field("bottom", &SliceBorders::bottom);
}

void Image::Describe(ClassBuilder<Image>& c) {
    c.Field("sprite", &Image::sprite);
    c.Field("color", &Image::color);
    c.Field("raycastTarget", &Image::raycastTarget);
    c.Field("fillAmount", &Image::fillAmount);
    c.Field("fillMethod", &Image::fillMethod);
    c.Field("slice", &Image::slice);
    c.Field("frame", &Image::frame);
    c.Field("preserveAspect", &Image::preserveAspect);
    c.Operation("SetFillAmount", &Image::SetFillAmount);
    c.Operation("SetSprite", &Image::SetSpriteName);
    c.Operation("SetNativeSize", &Image::SetNativeSize);
}
TINY_CLASS(Image);

// The last drawn size is not taken over: a copy starts at -1, which Draw counts as steady.
Image::Image(const Image& other)
    : Graphic(other),
      SpriteTarget(other),
      FillTarget(other),
      sprite(other.sprite),
      fillAmount(other.fillAmount),
      fillMethod(other.fillMethod),
      slice(other.slice),
      preserveAspect(other.preserveAspect) {}

void Image::SetStateLook(Color tint, const SpriteRef* s) {
    tint_ = tint;
    // Buttons set their look every frame: keep the loaded sprite when it stays the same.
    const std::string& want = s ? s->Name() : std::string();
    // A null sprite puts a default SpriteRef here, so DrawnSprite goes back to the authored one.
    if (override_.Name() != want) override_ = s ? *s : SpriteRef();
}

Sprite* Image::DrawnSprite() const {
    // An overlay that yields no sprite leaves the authored one showing instead of a gap.
    if (override_.IsSet())
        if (Sprite* s = override_.Get()) return s;
    return sprite.Get();
}

void Image::SetNativeSize() {
    Sprite* s = sprite.Get();
    auto* rt = gameObject()->GetComponent<RectTransform>();
    if (s && rt) rt->SetSize(s->Size());
}

UiRect Image::LocalRect() const {
    if (gameObject()->GetComponent<RectTransform>()) return Graphic::LocalRect();
    // No rect of its own: the sprite's size, centred on the object.
    Sprite* s = sprite.Get();
    if (!s) return {};
    Vec2 size = s->Size();
    return {-size.x / 2, -size.y / 2, size.x, size.y};
}

void Image::Draw(UiDrawContext& ctx) {
    Color c = DrawnColor();
    // An image with nothing to show leaves before its sprite is looked up, so it is not reported
    // as awaited and its last size stays as it was.
    if (c.a <= 0) return;
    ScreenRect r = ctx.visual.Apply(GetScreenRect());
    if (r.w < 0.5f || r.h < 0.5f) return;
    float fill = Clamp01(fillAmount);
    if (fillMethod != FillMethod::None && fill <= 0) return;
    Sprite* s = DrawnSprite();
    if (!s && sprite.IsSet()) {  // named but unreadable: logged when loaded, or still coming
        if (sprite.Arriving()) Arrivals::Awaited();
        return;
    }
    RenderDevice& device = ctx.device;

    bool sliced = s && slice.Any();
    if (s && preserveAspect && !sliced) r = Fit(r, s->Size());
    // A backdrop over the whole canvas reaches every edge of a taller or wider screen: a plain
    // colour as a fill over it all, a picture scaled to cover it beneath the one on the canvas.
    if (fillMethod == FillMethod::None && !sliced && gameObject()->transform.Rotation() == 0 &&
        Graphic::CoversCanvas(r, ctx.canvasRect) && !device.HasPushedClip()) {
        ScreenRect screen = Graphic::WholeScreen();
        // No sprite counts as white, so the fill takes the tint alone. Past the plain branch s is
        // therefore not null.
        std::optional<Color> plain = s ? s->PlainColour() : std::optional<Color>(Color{1, 1, 1, 1});
        if (plain) {
            // The canvas clip would cut the fill at the bars. It is put back for whatever is drawn
            // next, except in an overflowing branch, which runs without it.
            device.SetBaseClip(nullptr);
            device.FillRect(screen, Multiply(c, *plain));
            if (!ctx.overflowing) device.SetBaseClip(&ctx.canvasRect);
            return;
        }
        if (r.w < screen.w - 0.5f || r.h < screen.h - 0.5f) {
            // The larger ratio covers both ways: a 1080×1920 rect on a 1440×1920 screen gets k =
            // 1.33 and becomes 1440×2560 about the same centre. There is no return, as the picture
            // itself still goes on top.
            float k = std::max(screen.w / r.w, screen.h / r.h);
            ScreenRect cover{r.x + r.w / 2 - r.w * k / 2, r.y + r.h / 2 - r.h * k / 2, r.w * k, r.h * k};
            DrawParams p;
            p.color = c;
            device.SetBaseClip(nullptr);
            device.DrawTexture(s->TextureFor(device.Sdl(), cover.w, cover.h), cover, p);
            if (!ctx.overflowing) device.SetBaseClip(&ctx.canvasRect);
        }
    }
    // Compared before the stored size is overwritten. A negative lastW_ means no size is stored
    // yet, and that first size is taken as steady.
    bool steady = (r.w == lastW_ && r.h == lastH_) || lastW_ < 0;
    lastW_ = r.w;
    lastH_ = r.h;

    // A full radial fill is the whole picture, so it takes the ordinary path, slicing included.
    if (fillMethod == FillMethod::Radial360 && fill < 1) {
        DrawRadial(ctx, s, r, c);
        return;
    }
    bool clipped = (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) && fill < 1;
    if (clipped) {
        // Only the width or height shrinks, so the fill grows from the left or, with y up, from
        // the bottom: 0.25 of a 200 px wide bar is 50 px.
        ScreenRect part = r;
        if (fillMethod == FillMethod::Horizontal) part.w = r.w * fill;
        else part.h = r.h * fill;
        if (!s) {
            device.FillRect(part, c);
            return;
        }
        // The picture keeps its full rect and is cut by the clip, not squeezed. An empty clip
        // returns before PushClip, so pushes and pops stay paired.
        ScreenRect clip = part.Intersect(ctx.canvasRect);
        if (clip.w <= 0 || clip.h <= 0) return;
        device.PushClip(clip);
    }
    if (!s) {
        device.FillRect(r, c);
    } else if (sliced) {
        DrawSliced(ctx, *s, r, c, steady);
    } else {
        DrawParams p;
        p.color = c;
        if (!clipped) {
            p.rotation = gameObject()->transform.Rotation();
            if (auto* rt = gameObject()->GetComponent<RectTransform>()) p.pivot = rt->pivot;
        }
        // A plain colour over a large rect (the dimming behind pop-ups) is a fill, not a stretch.
        std::optional<Color> plain = p.rotation == 0 && r.w * r.h > 128 * 128 ? s->PlainColour() : std::nullopt;
        if (plain) {
            device.FillRect(r, Multiply(c, *plain));
        } else if (steady && p.rotation == 0) {
            const SpriteRaster* raster = s->ExactRaster(device.Sdl(), static_cast<int>(std::lround(r.w)),
                                                        static_cast<int>(std::lround(r.h)));
            if (raster) DrawRaster(device, *raster, r, p);
        } else {
            device.DrawTexture(s->TextureFor(device.Sdl(), r.w, r.h), r, p);
        }
    }
    if (clipped) device.PopClip();
}

// Lays two grids of four lines each way, sx and sy in texture pixels and xs and ys on the screen,
// and stretches each source cell onto its target cell.
void Image::DrawSliced(UiDrawContext& ctx, Sprite& s, const ScreenRect& r, Color c, bool steady) const {
    Vec2 natural = s.Size();
    if (natural.x <= 0 || natural.y <= 0) return;
    // Rasterised at the size the canvas shows the sprite at, so corners stay crisp.
    const SpriteRaster* raster = s.ExactRaster(ctx.device.Sdl(), static_cast<int>(std::lround(natural.x * ctx.canvasScale)),
                                               static_cast<int>(std::lround(natural.y * ctx.canvasScale)));
    if (!raster) return;
    SDL_Texture* texture = raster->texture;
    int tw = raster->pixelsW, th = raster->pixelsH;
    // Borders are given in sprite pixels: a sprite 100 wide rasterised 150 wide has tx = 1.5, so a
    // left border of 20 ends at column 30.
    float tx = tw / natural.x, ty = th / natural.y;  // texture px per sprite px

    // Corners at their natural size as the object is shown (canvas, parents' and own scale).
    Vec3 k = gameObject()->transform.LossyScale();
    float kx = std::fabs(k.x) * ctx.visual.scale, ky = std::fabs(k.y) * ctx.visual.scale;
    float left = slice.left * kx, right = slice.right * kx;
    float top = slice.top * ky, bottom = slice.bottom * ky;
    // Borders that span the whole sprite (stretch one way only) or do not fit the rect
    // shrink to share the rect.
    auto share = [](float& a, float& b, float sourceSum, float natural, float room) {
        float sum = a + b;
        if (sum <= 0) return;
        // Borders of 30 and 10 in a room of 20 become 15 and 5. Borders of 50 and 50 that use up a
        // 100 px sprite grow to 150 each in a room of 300.
        if (sourceSum >= natural || sum > room) {
            a = a * room / sum;
            b = room - a;
        }
    };
    share(left, right, slice.left + slice.right, natural.x, r.w);
    share(bottom, top, slice.bottom + slice.top, natural.y, r.h);

    // Snapped edges, so pieces meet without seams.
    const float xs[4] = {std::round(r.x), std::round(r.x + left), std::round(r.x + r.w - right), std::round(r.x + r.w)};
    const float ys[4] = {std::round(r.y), std::round(r.y + bottom), std::round(r.y + r.h - top), std::round(r.y + r.h)};
    auto clampi = [](long v, int hi) { return static_cast<int>(std::clamp<long>(v, 0, hi)); };
    const int sx[4] = {0, clampi(std::lround(slice.left * tx), tw), clampi(tw - std::lround(slice.right * tx), tw), tw};
    // Texture rows run from the top.
    const int sy[4] = {0, clampi(std::lround(slice.top * ty), th), clampi(th - std::lround(slice.bottom * ty), th), th};

    DrawParams p;
    p.color = c;
    if (steady && !raster->standIn) {
        // At a size that holds, the pieces are put together once and copied as one picture.
        const std::array<int, 8> source{sx[0], sx[1], sx[2], sx[3], sy[0], sy[1], sy[2], sy[3]};
        auto px = [](float v) { return static_cast<int>(v); };
        // Target rows count from the top like the source's, so ys is taken in reverse: ys[3]
        // becomes 0. The edges are already whole, so the casts lose nothing.
        const std::array<int, 8> target{0, px(xs[1] - xs[0]), px(xs[2] - xs[0]), px(xs[3] - xs[0]),
                                        0, px(ys[3] - ys[2]), px(ys[3] - ys[1]), px(ys[3] - ys[0])};
        if (const SpriteRaster* whole = s.SlicedRaster(ctx.device.Sdl(), tw, th, source, target)) {
            DrawRaster(ctx.device, *whole, {xs[0], ys[0], static_cast<float>(whole->w), static_cast<float>(whole->h)}, p);
            return;
        }
    }
    for (int row = 0; row < 3; ++row) {      // screen rows from the bottom
        int srcRow = 2 - row;                // texture rows from the top
        int sh = sy[srcRow + 1] - sy[srcRow];
        float dh = ys[row + 1] - ys[row];
        // A zero border makes an empty row or column, so a sprite with only left and right borders
        // takes three pieces.
        if (sh <= 0 || dh <= 0) continue;
        for (int col = 0; col < 3; ++col) {
            int sw = sx[col + 1] - sx[col];
            float dw = xs[col + 1] - xs[col];
            if (sw <= 0 || dw <= 0) continue;
            const int src[4] = {sx[col], sy[srcRow], sw, sh};
            ctx.device.DrawTexture(texture, {xs[col], ys[row], dw, dh}, p, src);
        }
    }
}

// Builds the shown part as a fan of triangles from the centre to neighbouring points of the
// outline.
void Image::DrawRadial(UiDrawContext& ctx, Sprite* s, const ScreenRect& r, Color c) const {
    const float pi = std::numbers::pi_v<float>;
    float end = Clamp01(fillAmount) * 2 * pi;
    float hw = r.w / 2, hh = r.h / 2;
    Vec2 centre{r.x + hw, r.y + hh};
    // Clockwise from the top: the rect's outline up to the end angle.
    auto edge = [&](float a) {
        float dx = std::sin(a), dy = std::cos(a);
        // The ray stops at the nearer side. A direction component near zero never reaches its
        // side, so 1e9 drops it from the min and avoids the division.
        float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f, std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
        return Vec2{centre.x + dx * t, centre.y + dy * t};
    };
    float corner = std::atan2(hw, hh);
    std::vector<Vec2> outline{edge(0)};
    // Corners already passed must be points of their own, or the outline would cut across them. A
    // square at 0.5 ends at pi and adds two corners: four points, three triangles.
    for (float a : {corner, pi - corner, pi + corner, 2 * pi - corner})
        if (a < end) outline.push_back(Vec2{centre.x + (a < pi ? hw : -hw), centre.y + ((a < pi / 2 || a > 1.5f * pi) ? hh : -hh)});
    outline.push_back(edge(end));

    SDL_Texture* texture = s ? s->TextureFor(ctx.device.Sdl(), r.w, r.h) : nullptr;
    int height = ctx.device.Height();
    SDL_Color colour{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    auto vertex = [&](Vec2 p) {
        SDL_Vertex v;
        // SDL counts y down from the top, so the position is flipped here and the texture's v
        // below.
        v.position = {p.x, height - p.y};
        v.color = colour;
        v.tex_coord = {(p.x - r.x) / r.w, 1 - (p.y - r.y) / r.h};
        return v;
    };
    std::vector<SDL_Vertex> vertices;
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        vertices.push_back(vertex(centre));
        vertices.push_back(vertex(outline[i]));
        vertices.push_back(vertex(outline[i + 1]));
    }
    ctx.device.DrawGeometry(texture, vertices.data(), static_cast<int>(vertices.size()));
}

}  // namespace engine
