#pragma once
// Base of what a UI tree draws (images and labels): a colour, whether it takes taps, and
// the rect it covers.
#include "engine/core/Animatable.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Component.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Placement applied at draw time on top of the layout: a uniform scale and a shift (a held
// button drawn a little smaller, with its children). Taps ignore it.
struct UiVisual {
    float scale = 1;
    Vec2 offset;
    Vec2 Apply(Vec2 p) const { return p * scale + offset; }
    ScreenRect Apply(const ScreenRect& r) const {
        Vec2 at = Apply(Vec2{r.x, r.y});
        return {at.x, at.y, r.w * scale, r.h * scale};
    }
    // This placement followed by `outer`.
    UiVisual Then(const UiVisual& outer) const { return {scale * outer.scale, offset * outer.scale + outer.offset}; }
    static UiVisual ScaleAbout(Vec2 centre, float s) { return {s, centre * (1 - s)}; }
};

struct UiDrawContext {
    RenderDevice& device;
    float canvasScale = 1;  // screen pixels per reference pixel
    ScreenRect canvasRect;  // the letterboxed canvas on the screen
    UiVisual visual;
    bool overflowing = false;  // inside a ScreenOverflow branch: drawn to the screen's edges
};

class Graphic : public Component, public ColorTarget {
public:
    Color color;
    bool raycastTarget = true;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }

    // The rect covered, in own units (the RectTransform's).
    virtual UiRect LocalRect() const;
    ScreenRect GetScreenRect() const;
    // Whether a tap at a screen point lands on this graphic. A backdrop over the whole canvas
    // (a dim, a fade) takes taps over the whole screen, as it is drawn.
    bool RaycastHit(Vec2 screen) const;
    // Whether a rect covers all of the canvas (to half a pixel): a backdrop, drawn to every
    // edge of a taller or wider screen.
    static bool CoversCanvas(const ScreenRect& rect, const ScreenRect& canvas);
    // The canvas and the whole screen, in screen pixels (y up).
    static ScreenRect CanvasOnScreen();
    static ScreenRect WholeScreen();

    virtual void Draw(UiDrawContext& ctx) = 0;

    static Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
};

}  // namespace engine
