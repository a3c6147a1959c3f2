#pragma once
// A picture asset from assets/art: SVG (rasterised on demand at the pixel size it is drawn,
// in steps, cached) or PNG. Its natural size is its width and height in reference-canvas
// pixels; world sprites show 192 of those pixels per world unit.
#include <list>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/Template.h"

struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

class Sprite {
public:
    static constexpr AssetKind kKind = AssetKind::Sprite;
    static constexpr float kPixelsPerUnit = 192.0f;

    static std::shared_ptr<Sprite> Load(const std::string& name);
    static void ClearCache();
    // A sprite from SVG text or PNG bytes held by the caller (tests, generated pictures).
    static std::shared_ptr<Sprite> FromBytes(const std::string& name, std::string bytes);

    ~Sprite();
    // Frees every texture made for a renderer, before that renderer goes.
    static void ReleaseTextures(SDL_Renderer* renderer);
    const std::string& Name() const { return name_; }
    Vec2 Size() const { return size_; }  // reference pixels
    bool IsVector() const { return vector_; }

    // A texture for drawing at about w×h screen pixels (an SVG is rasterised at a size a
    // little above, from a small set of steps, so animation does not rasterise every frame).
    SDL_Texture* TextureFor(SDL_Renderer* renderer, float w, float h);
    // How many rasterisations this sprite has made (for tests and benchmarks).
    int RasterCount() const { return rasterCount_; }

private:
    Sprite() = default;
    struct Raster {
        int w, h;
        SDL_Texture* texture;
        SDL_Renderer* renderer;
    };
    std::string name_;
    std::string bytes_;
    bool vector_ = false;
    Vec2 size_;
    std::list<Raster> rasters_;  // most recently used first
    int rasterCount_ = 0;
};

using SpriteRef = AssetRef<Sprite>;

}  // namespace engine
