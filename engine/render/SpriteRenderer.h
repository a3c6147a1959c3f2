#pragma once
// Draws a sprite on a world object. Order: sortingOrder, then hierarchy order.
// With tiling above 1 or a texture offset, the sprite repeats across the drawn size and
// the offset (in sprite widths and heights) scrolls it with wrapping, as for the sea.
#include "engine/core/Animatable.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"

namespace engine {

struct Projection;

class SpriteRenderer : public Component, public ColorTarget, public SpriteTarget {
public:
    SpriteRef sprite;
    Color color;
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size;                // world units; zero: the sprite's own size
    Vec2 tiling{1, 1};
    Vec2 textureOffset;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    void SetSpriteName(const std::string& name) override { sprite = SpriteRef(name); }

    Vec2 WorldSize() const;
    // The world rect the picture covers (rotation left out): bottom-left and size.
    void WorldBounds(Vec2& min, Vec2& max) const;
    // Draws through a projection, multiplied by `tint`; pictures wholly outside the
    // device's clip are skipped.
    void Draw(RenderDevice& device, const Projection& view, Color tint = {1, 1, 1, 1}) const;
    // Whether this draws opaque pixels over the whole of a screen rect, so whatever is
    // drawn before it there cannot show.
    bool Covers(const Projection& view, const ScreenRect& rect) const;

    static void Describe(ClassBuilder<SpriteRenderer>& c);

private:
    // The screen rect drawn (rotation left out); false when nothing would show.
    bool ScreenRectOf(const Projection& view, ScreenRect& dst) const;
    // The size drawn last frame: a size that holds gets an exact raster, one that moves
    // (a scale animation) reuses stepped ones.
    mutable float lastW_ = -1, lastH_ = -1;
};

}  // namespace engine
