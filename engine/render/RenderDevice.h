#pragma once
// The one SDL renderer the game draws with: a window's, or a software renderer drawing into
// an off-screen surface when headless. Drawing calls take screen pixels with the origin at
// the bottom-left and y up, like the rest of the engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size, pixels, y up
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool Overlaps(const ScreenRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    // The common part; zero size when there is none.
    ScreenRect Intersect(const ScreenRect& o) const;
};

struct DrawParams {
    Color color;
    float rotation = 0;         // degrees, counter-clockwise, about the pivot
    Vec2 pivot{0.5f, 0.5f};     // within the destination rect, 0..1 from the bottom-left
    bool flipX = false, flipY = false;
    bool opaque = false;        // the texture has no transparent pixel: copied, not blended
};

// What the last frame drew: blits, the pixels they covered (within the clip), how many of
// them went through a stretch and how many were turned.
struct DrawStats {
    long blits = 0, scaledBlits = 0, turnedBlits = 0, fills = 0;
    double pixels = 0, scaledPixels = 0, fillPixels = 0;
};

class RenderDevice {
public:
    // The pixel format pictures are made in: the one the renderer draws in, so no blit
    // converts colours.
    static constexpr uint32_t kTextureFormat = 0x16362004u;  // SDL_PIXELFORMAT_ARGB8888
    // A texture of a picture, converted to kTextureFormat first when it is in another.
    static SDL_Texture* TextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);

    // A software renderer into a surface of the given size.
    static std::unique_ptr<RenderDevice> CreateOffscreen(int width, int height);
    // Wraps a window's renderer (not owned by the device).
    static std::unique_ptr<RenderDevice> ForWindow(SDL_Window* window, SDL_Renderer* renderer);
    ~RenderDevice();

    SDL_Renderer* Sdl() const { return renderer_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsOffscreen() const { return surface_ != nullptr; }
    // Set from the renderer when the device is made (the software one cuts); tests and
    // measurements may choose.
    bool CutsPieces() const { return cutsPieces_; }
    void SetCutsPieces(bool cuts) { cutsPieces_ = cuts; }
    // Whether what lies under a still dim is kept in a picture (the software renderer), or
    // frames whose changes all lie under the dim wait (a GPU, where switching to a target
    // texture waits for the GPU); set from the renderer, tests may choose.
    bool KeepsPicturesUnderDim() const { return keepsPictures_; }
    void SetKeepsPicturesUnderDim(bool keeps) { keepsPictures_ = keeps; }
    // Re-reads the output size (after a window resize).
    void RefreshSize();

    void Clear(Color color);
    void FillRect(const ScreenRect& rect, Color color);
    // src in texture pixels (y down, as stored); nullptr for the whole texture.
    void DrawTexture(SDL_Texture* texture, const ScreenRect& dst, const DrawParams& params, const int* src = nullptr);
    // The base clip (the letterboxed canvas), under a stack of nested clips: each pushed
    // rect is cut to the one beneath it; popping goes back to that one.
    void SetBaseClip(const ScreenRect* rect);
    void PushClip(const ScreenRect& rect);
    void PopClip();
    bool HasPushedClip() const { return !clips_.empty(); }
    // Whether any of a rect lies inside the current clip (false when nothing can show).
    bool MayShow(const ScreenRect& rect) const;

    const DrawStats& Stats() const { return stats_; }
    void ResetStats() { stats_ = {}; }

    // Between these, drawing is kept in a list and done at EndFrame: what a later opaque
    // draw hides is left out (on the software renderer, what it half hides is cut to the
    // pieces that show; on a GPU the draw stays whole), and a list the same as the last
    // frame's is not drawn again (the target still holds it). Stats() then counts what was
    // drawn.
    void BeginFrame();
    void EndFrame();
    // What lies under a still dim (a see-through fill over the whole screen) is drawn into a
    // picture on its second frame; while the dim holds, frames draw that picture and what is
    // over the dim, and the picture is made again once what is under it changed and it is a
    // quiet screen's frame old (the world behind a pop-up moves at that rate). Without
    // pictures, a frame whose only changes lie under a still dim is not drawn until what the
    // screen shows of them is that old.
    // The time of the frame being drawn (seconds of frame time), which ages that picture.
    void SetFrameSeconds(double seconds) { frameSeconds_ = seconds; }
    // Whether the last EndFrame drew anything new (false: the picture shown still holds).
    bool FrameChanged() const { return frameChanged_; }
    // The next frame is drawn even when its list is the same (the window was uncovered).
    void Invalidate() { lastValid_ = false; }
    // Frees a texture, after the frame being kept has used it; the next frame is drawn
    // again in full, since a new texture may take the freed one's place.
    static void DestroyTexture(SDL_Texture* texture);
    // Marks a rect as drawn opaque by the draws just made (a picture's opaque middle), so
    // what was drawn under it is left out.
    void AddOccluder(const ScreenRect& rect);
    // A textured triangle list (SDL vertices: y down), drawn blended.
    void DrawGeometry(SDL_Texture* texture, const void* vertices, int count);

    // Writes what has been drawn so far to a PNG; returns an error text, empty on success.
    std::string SavePng(const std::string& path) const;
    // Reads one pixel (screen pixels, y up) of what has been drawn, for tests.
    Color ReadPixel(int x, int y) const;

    // Others that keep textures (labels) register here to free them before the renderer goes.
    static std::vector<std::function<void(SDL_Renderer*)>>& TextureOwners();

    static RenderDevice* Current();
    static void SetCurrent(RenderDevice* device);

    // One draw, kept until the end of the frame. Screen pixels, y down, as SDL takes them.
    struct Command {
        enum Kind : unsigned char { kFill, kCopy, kGeometry, kOccluder } kind = kFill;
        SDL_Texture* texture = nullptr;
        float x = 0, y = 0, w = 0, h = 0;     // destination
        int src[4] = {0, 0, 0, 0};
        bool hasSrc = false;
        int srcW = 0, srcH = 0;               // the texture pixels the destination takes
        float angle = 0, cx = 0, cy = 0;      // clockwise, about a point from the top-left
        int flip = 0;
        unsigned char r = 0, g = 0, b = 0, a = 0;
        bool blend = true;
        bool hasClip = false;
        int clip[4] = {0, 0, 0, 0};
        int firstVertex = 0, vertexCount = 0;
        bool operator==(const Command&) const;
    };

private:
    RenderDevice() = default;
    void Submit(const Command& c);
    void Execute(const Command& c);
    // Leaves out what later opaque draws of list_[begin, end) cover, cutting plain copies and
    // fills to the rest.
    void Cull(std::vector<Command>& out, size_t begin, size_t end);
    // The see-through fill over the whole clip that the picture lies under (the dim behind a
    // pop-up): the last, or an earlier one that holds still; npos when there is none.
    size_t DimIndex() const;
    void DrawRange(size_t begin, size_t end);
    // Whether a[a0, a1) draws what b[b0, b1) draws, each list's triangles read from its own vertices.
    static bool SameDraws(const std::vector<Command>& a, size_t a0, size_t a1, const std::vector<unsigned char>& av,
                          const std::vector<Command>& b, size_t b0, size_t b1, const std::vector<unsigned char>& bv);
    // Whether the picture may stand for list_[0, dim] this frame: the same dim, and what is
    // under it unchanged or the picture young enough.
    bool PictureShows(size_t dim) const;
    // Draws list_[0, dim] into the picture; false when there is no room for one.
    bool MakePicture(size_t dim);
    void DrawPicture();
    SDL_Texture* underDimPicture_ = nullptr;
    bool pictureDrawn_ = false;
    Command pictureDim_;                          // the dim the picture lies under
    std::vector<Command> pictureList_;            // what it shows, while that may be told
    std::vector<unsigned char> pictureVertices_;
    double pictureMadeAt_ = 0;
    // Last frame's see-through fills over the whole screen, to see a dim hold still.
    std::vector<Command> lastDims_;
    void NoteDims();
    bool WasThere(const Command& dim) const;
    size_t lastOverBegin_ = static_cast<size_t>(-1);  // in last_: the dim drawn over the picture, or npos
    double frameSeconds_ = 0, lastFrameSeconds_ = 0;
    bool keepsPictures_ = true;
    double underDrawnAt_ = 0;   // without pictures: when what lies under the dim was last drawn
    bool underBehind_ = false;  // and whether the screen shows it older than it is
    bool recording_ = false, frameChanged_ = true, lastValid_ = false;
    bool cutsPieces_ = true;  // the software renderer: half-hidden draws are cut to what shows
    std::vector<Command> list_, last_, culled_;
    std::vector<unsigned char> vertices_, lastVertices_;  // SDL_Vertex bytes
    std::vector<uint64_t> covered_;
    std::vector<SDL_Texture*> doomed_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // off-screen target, owned
    bool ownsRenderer_ = false;
    SDL_Window* window_ = nullptr;
    int width_ = 0, height_ = 0;
    void ApplyClip() const;
    // The current clip in SDL pixels (x, y from the top-left, w, h); false when there is none.
    bool ClipRect(int* out) const;
    bool hasBaseClip_ = false;
    ScreenRect baseClip_;
    std::vector<ScreenRect> clips_;
    DrawStats stats_;
    double Visible(const ScreenRect& r) const;
};

}  // namespace engine
