#pragma once
// A picture in a UI rect: a sprite (nine-sliced when borders are given, so panels and
// buttons stretch with crisp corners), or a plain rect in its colour when there is none
// (the full-screen fade). Partial fills draw progress bars and timers.
#include "engine/core/Animatable.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// Nine-slice borders in the sprite's own (reference) pixels; all zero: no slicing.
struct SliceBorders {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool Any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
    static void Describe(RecordBuilder<SliceBorders>& r);
};

class Image : public Graphic, public SpriteTarget, public FillTarget {
public:
    SpriteRef sprite;
    float fillAmount = 1;
    // Horizontal from the left, Vertical from the bottom (both cut a sliced image too),
    // Radial360 clockwise from the top (of the whole sprite, unsliced).
    FillMethod fillMethod = FillMethod::None;
    SliceBorders slice;
    // Where the art's face begins, from each edge (its outline, edge band and shadow), in the
    // sprite's pixels: text on it keeps its ink inside. All zero: only the outline is known.
    SliceBorders frame;
    bool preserveAspect = false;

    Image() = default;
    Image(const Image& other);

    void SetSpriteName(const std::string& name) override { sprite = SpriteRef(name); }
    float GetFillAmount() const override { return fillAmount; }
    void SetFillAmount(float amount) override { fillAmount = Clamp01(amount); }

    // Sizes the rect to the sprite's own size.
    void SetNativeSize();

    // A look laid over the authored one by a button (pressed, disabled): a tint and
    // optionally another sprite. Not saved, not copied.
    void SetStateLook(Color tint, const SpriteRef* sprite);
    Color DrawnColor() const { return Multiply(color, tint_); }
    Sprite* DrawnSprite() const;

    UiRect LocalRect() const override;
    void Draw(UiDrawContext& ctx) override;

    static void Describe(ClassBuilder<Image>& c);

private:
    void DrawSliced(UiDrawContext& ctx, Sprite& s, const ScreenRect& r, Color c, bool steady) const;
    void DrawRadial(UiDrawContext& ctx, Sprite* s, const ScreenRect& r, Color c) const;

    Color tint_;
    SpriteRef override_;
    // The size drawn last frame: one that holds is drawn from an exact raster.
    float lastW_ = -1, lastH_ = -1;
};

}  // namespace engine

TINY_ENUM(engine::FillMethod, {"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3});
