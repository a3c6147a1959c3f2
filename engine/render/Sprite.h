#pragma once
// A picture asset from assets/art: SVG (rasterised on demand at the pixel size it is drawn,
// cached) or PNG. Its natural size is its width and height in reference-canvas pixels;
// world sprites show 192 of those pixels per world unit.
#include <array>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RasterQueue.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/Template.h"

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

// One rasterisation of a sprite, in the renderer's own pixel format.
struct SpriteRaster {
    int w = 0, h = 0;                   // the size asked for

    bool flipX = false, flipY = false;  // mirrored into the pixels, so drawing needs no flip
    bool opaque = false;                // every pixel fully opaque: drawn without blending
    SDL_Texture* texture = nullptr;
    SDL_Renderer* renderer = nullptr;
    int pixelsW = 0, pixelsH = 0;       // the size it has: another aspect than the picture's
                                        // is drawn stretched
    bool Exact() const { return pixelsW == w && pixelsH == h; }
    // Another size's raster lent while this one waits to be made (RasterQueue): drawn
    // stretched to w×h, never kept or cut into pieces.
    bool standIn = false;
    // A large raster in square blocks, row by row from the top: clear, opaque or mixed, so
    // drawing skips the clear ones and copies the opaque ones without blending.
    enum Block : unsigned char { kClear, kOpaque, kMixed };
    static constexpr int kBlock = 32;
    std::vector<unsigned char> blocks;
    int blocksAcross = 0;
    // Its opaque middle, for hiding what lies under it: per band of kBand rows from the
    // top, the columns [x0, x1) every pixel of the band is opaque in (none when x0 >= x1).
    static constexpr int kBand = 8;
    std::vector<std::pair<int, int>> opaqueBands;
};

class RenderDevice;
struct DrawParams;
// Draws a raster pixel for pixel on whole pixels, its top-left corner where the pixel grid
// puts the rect's (as a stretched draw of the rect would), leaving out its clear blocks.
struct ScreenRect;
void DrawRaster(RenderDevice& device, const SpriteRaster& raster, const ScreenRect& rect, const DrawParams& params);

class Sprite {
public:
    static constexpr AssetKind kKind = AssetKind::Sprite;
    static constexpr float kPixelsPerUnit = 192.0f;

    static std::shared_ptr<Sprite> Load(const std::string& name);
    static void ClearCache();
    // A sprite from SVG text or PNG bytes held by the caller (tests, generated pictures).
    static std::shared_ptr<Sprite> FromBytes(const std::string& name, std::string bytes);
    // The size an SVG's root element declares (width/height, else the viewBox), read
    // without drawing it; nothing when the header does not say it plainly.
    static std::optional<Vec2> SvgHeaderSize(const std::string& text);
    // SVG text drawn at w×h (0×0: its own size), or null with SDL's error set. Text without
    // a whole root element (the first <svg ...> outside a comment) is refused before the
    // library sees it: SDL_image 2.6 never frees the parse of text it finds no size in.
    static SDL_Surface* RasteriseSvg(const std::string& text, int w, int h);

    ~Sprite();
    // Frees every texture made for a renderer, before that renderer goes.
    static void ReleaseTextures(SDL_Renderer* renderer);
    const std::string& Name() const { return name_; }
    Vec2 Size() const { return size_; }  // reference pixels
    bool IsVector() const { return vector_; }

    // A texture for drawing at about w×h screen pixels, stretched: an SVG is rasterised at a
    // size a little above, from a small set of steps, so an animated scale reuses rasters.
    SDL_Texture* TextureFor(SDL_Renderer* renderer, float w, float h);
    // A raster of exactly w×h pixels (an SVG; a PNG has only its own size), optionally
    // mirrored, for drawing pixel for pixel with no stretch.
    const SpriteRaster* ExactRaster(SDL_Renderer* renderer, int w, int h, bool flipX = false, bool flipY = false);
    // The nine pieces of a sliced picture put together at one size, for drawing with no
    // stretch: `source` cuts a raster of rw×rh, `target` cuts the result (x then y, four each,
    // from the top-left; the last of each is the result's size).
    const SpriteRaster* SlicedRaster(SDL_Renderer* renderer, int rw, int rh, const std::array<int, 8>& source,
                                     const std::array<int, 8>& target);
    // The one colour every pixel has, when the picture is a plain fill (found once, on a
    // small raster); such a picture is drawn as a filled rect.
    std::optional<Color> PlainColour();
    // Whether the last raster made was fully opaque.
    bool LooksOpaque() const { return opaque_; }
    // How many rasterisations this sprite has made (for tests and benchmarks).
    int RasterCount() const { return rasterCount_; }

private:
    friend class RasterQueue;
    Sprite() = default;
    const SpriteRaster* Raster(SDL_Renderer* renderer, int w, int h, bool flipX, bool flipY);
    // The raster made from `argb` (taken), kept first in the cache.
    const SpriteRaster* Keep(SDL_Renderer* renderer, int w, int h, bool flipX, bool flipY, SDL_Surface* argb);
    const SpriteRaster* KeepSliced(SDL_Renderer* renderer, int rw, int rh, const std::array<int, 8>& source,
                                   const std::array<int, 8>& target, SDL_Surface* picture);
    // A raster that waited has been made (nullptr: it could not be).
    void Finish(const RasterQueue::Want& want, SDL_Surface* argb);
    // While a size waits: the raster of another size closest to w×h, mirrored alike.
    const SpriteRaster* StandIn(SDL_Renderer* renderer, int w, int h, bool flipX, bool flipY);
    // A raster of w×h in ARGB, owned by the caller; nullptr (logged) when it cannot be drawn.
    SDL_Surface* Draw(int w, int h);
    struct Sliced {
        int rw, rh;
        std::array<int, 8> source, target;
        bool operator==(const Sliced&) const = default;
    };
    std::string name_;
    std::string bytes_;
    bool vector_ = false;
    bool opaque_ = false;
    Vec2 size_;
    std::list<SpriteRaster> rasters_;  // most recently used first
    std::list<std::pair<Sliced, SpriteRaster>> sliced_;  // likewise
    int rasterCount_ = 0;
    bool plainChecked_ = false;
    std::optional<Color> plain_;
    SpriteRaster standIn_;  // the last stand-in lent
    bool undrawable_ = false;  // a raster that waited could not be made
};

using SpriteRef = AssetRef<Sprite>;

}  // namespace engine
