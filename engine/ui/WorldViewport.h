#pragma once
// A window in a UI rect onto a branch of the world: draws the sprites under `target` fitted
// into the rect (a shop's live preview of a structure, with whatever it animates). The
// branch should stand where the camera does not look, or it shows in the world too.
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Ref.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

class GameObject;

class WorldViewport : public Graphic {
public:
    Ref<GameObject> target;
    // Reference-canvas pixels left free around the fitted pictures.
    float padding = 0;
    // The most reference-canvas pixels a world unit may take, so small things are not
    // blown up; 0: no limit.
    float maxPixelsPerUnit = 0;

    WorldViewport() { raycastTarget = false; }

    void Draw(UiDrawContext& ctx) override;

    static void Describe(ClassBuilder<WorldViewport>& c);

private:
    std::vector<SpriteRenderer*> sprites_;
    // The fit is worked out once per set of pictures, so an animated branch does not
    // breathe in and out as its bounds change.
    Ref<SpriteRenderer> fittedFirst_;
    size_t fittedCount_ = 0;
    Vec2 fittedLo_, fittedHi_;  // relative to the branch's position
};

}  // namespace engine
