#pragma once
// Draws a frame: the world through the main camera over the whole screen (sprites by sorting
// order, then hierarchy order; the letterbox colour when there is no camera), then the
// overlay passes (the UI, clipped to the canvas) on top.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Application;
class GameObject;
class RenderDevice;
class SpriteRenderer;

class RenderSystem {
public:
    // Draws every frame of the application into the device.
    explicit RenderSystem(Application& app, RenderDevice& device);
    void DrawFrame();

    // The UI layer draws itself through an overlay pass.
    using Pass = std::function<void(RenderDevice&)>;
    static void AddOverlayPass(Pass pass);

    // The screen point (pixels, y up) at the centre of a shown object: UI objects through
    // the UI layer's locator, world objects through the main camera.
    static std::optional<Vec2> ScreenCentreOf(GameObject* object);
    using Locator = std::function<std::optional<Vec2>(GameObject*)>;
    static void SetUILocator(Locator locator);

    // Colour outside the letterboxed canvas when no camera draws a world.
    static constexpr Color kLetterbox{0.16f, 0.12f, 0.19f, 1};

    int SpritesDrawnLastFrame() const { return spritesDrawn_; }

private:
    RenderDevice& device_;
    std::vector<SpriteRenderer*> sprites_;
    int spritesDrawn_ = 0;
};

}  // namespace engine
