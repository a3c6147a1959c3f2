#include "engine/render/RenderDevice.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/runtime/FramePacing.h"
#include "engine/runtime/Log.h"
#include "engine/storage/ReplaceFile.h"

namespace engine {
namespace {
RenderDevice* gDevice = nullptr;

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

// TINY_ISLES_DRAW=each draws every draw call as it comes (as before the kept list), =all
// keeps the list but draws every frame: for measuring side by side.
enum DrawModes { kDrawChanged, kDrawAll, kDrawImmediately };
DrawModes DrawMode() {
    static const DrawModes mode = [] {
        const char* v = SDL_getenv("TINY_ISLES_DRAW");
        std::string s = v ? v : "";
        return s == "each" ? kDrawImmediately : s == "all" ? kDrawAll : kDrawChanged;
    }();
    return mode;
}

// Whether what a later opaque draw half hides is cut into the pieces that still show: it
// pays where every pixel costs (the software renderer); on a GPU it only multiplies draws.
// TINY_ISLES_CUT=pieces or =whole overrides it, for measuring side by side.
bool CutsPiecesOn(SDL_Renderer* renderer) {
    static const std::string forced = [] {
        const char* v = SDL_getenv("TINY_ISLES_CUT");
        return std::string(v ? v : "");
    }();
    if (forced == "pieces") return true;
    if (forced == "whole") return false;
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) == "software";
}
// TINY_ISLES_UNDER_DIM=redraw draws what is under a dim every frame, =picture or =wait choose
// how it is kept (see KeepsPicturesUnderDim), for measuring side by side.
const std::string& UnderDimMode() {
    static const std::string mode = [] {
        const char* v = SDL_getenv("TINY_ISLES_UNDER_DIM");
        return std::string(v ? v : "");
    }();
    return mode;
}

// Whether what lies under a still dim is kept in a picture (a target texture): it pays on the
// software renderer; on OpenGL and WebGL each switch to a target texture asks the GPU whether
// it is complete (SDL checks the framebuffer), which waits for it, so there the frames whose
// changes are all under the dim are left undrawn instead.
bool KeepsPicturesOn(SDL_Renderer* renderer) {
    if (UnderDimMode() == "picture") return true;
    if (UnderDimMode() == "wait") return false;
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) == "software";
}

// Culling works on cells of 8x8 pixels, each with a bit for every pixel already hidden.
constexpr int kCell = 8;

// Pixels [x0, x1) x [y0, y1), y down.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Cells [c0, c1] x [r0, r1], inclusive.
struct Piece {
    int c0, c1, r0, r1;
};
using CellBox = Piece;

struct CellState {
    bool anyCovered = false, anyOpen = false;
};

CellBox CellsOf(const PixelBox& box) { return {box.x0 / kCell, (box.x1 - 1) / kCell, box.y0 / kCell, (box.y1 - 1) / kCell}; }

// What opaque draws made later already hide, over the whole target; the bits live in a
// buffer the device keeps from frame to frame.
class Coverage {
public:
    // Nothing hidden yet but the pixels past the target's edge.
    Coverage(std::vector<uint64_t>& bits, int width, int height)
        : bits_(bits), cols_((width + kCell - 1) / kCell), rows_((height + kCell - 1) / kCell) {
        bits_.assign(static_cast<size_t>(cols_) * static_cast<size_t>(rows_), 0);
        if (int past = cols_ * kCell - width; past > 0) {
            uint64_t m = ((0xFFull << (kCell - past)) & 0xFF) * 0x0101010101010101ull;
            for (int cy = 0; cy < rows_; ++cy) bits_[static_cast<size_t>(cy) * cols_ + cols_ - 1] |= m;
        }
        if (int past = rows_ * kCell - height; past > 0)
            for (int cx = 0; cx < cols_; ++cx) bits_[static_cast<size_t>(rows_ - 1) * cols_ + cx] |= ~uint64_t{0} << ((kCell - past) * kCell);
    }

    bool Full(int cx, int cy) const { return bits_[static_cast<size_t>(cy) * cols_ + cx] == ~uint64_t{0}; }

    CellState StateOf(const CellBox& cells) const {
        CellState state;
        for (int cy = cells.r0; cy <= cells.r1; ++cy)
            for (int cx = cells.c0; cx <= cells.c1; ++cx) (Full(cx, cy) ? state.anyCovered : state.anyOpen) = true;
        return state;
    }

    // The open cells as rects: runs along each row, joined with the same run above; past 64
    // rects, their bounding box.
    const std::vector<Piece>& OpenPieces(const CellBox& cells) {
        open_.clear();
        pieces_.clear();
        for (int cy = cells.r0; cy <= cells.r1; ++cy) {
            next_.clear();
            for (int cx = cells.c0; cx <= cells.c1;) {
                if (Full(cx, cy)) { ++cx; continue; }
                int end = cx;
                while (end < cells.c1 && !Full(end + 1, cy)) ++end;
                auto same = std::find_if(open_.begin(), open_.end(), [&](const Piece& p) { return p.c0 == cx && p.c1 == end; });
                if (same != open_.end()) {
                    next_.push_back({cx, end, same->r0, cy});
                    open_.erase(same);
                } else {
                    next_.push_back({cx, end, cy, cy});
                }
                cx = end + 1;
            }
            pieces_.insert(pieces_.end(), open_.begin(), open_.end());
            std::swap(open_, next_);
        }
        pieces_.insert(pieces_.end(), open_.begin(), open_.end());
        if (pieces_.size() > 64) {
            Piece box{cells.c1, cells.c0, cells.r1, cells.r0};
            for (const Piece& p : pieces_)
                box = {std::min(box.c0, p.c0), std::max(box.c1, p.c1), std::min(box.r0, p.r0), std::max(box.r1, p.r1)};
            pieces_.assign(1, box);
        }
        return pieces_;
    }

    // Marks the pixels of a box (within the target) as hidden.
    void Hide(const PixelBox& box) {
        if (box.Empty()) return;
        for (int cy = box.y0 / kCell; cy <= (box.y1 - 1) / kCell; ++cy) {
            int r0 = std::max(box.y0 - cy * kCell, 0), r1 = std::min(box.y1 - cy * kCell, kCell);
            uint64_t rowsMask = r1 - r0 == kCell ? ~uint64_t{0} : ((uint64_t{1} << ((r1 - r0) * kCell)) - 1) << (r0 * kCell);
            for (int cx = box.x0 / kCell; cx <= (box.x1 - 1) / kCell; ++cx) {
                int b0 = std::max(box.x0 - cx * kCell, 0), b1 = std::min(box.x1 - cx * kCell, kCell);
                uint64_t colMask = ((1u << (b1 - b0)) - 1) << b0;
                bits_[static_cast<size_t>(cy) * cols_ + cx] |= rowsMask & (colMask * 0x0101010101010101ull);
            }
        }
    }

private:
    std::vector<uint64_t>& bits_;
    int cols_, rows_;
    std::vector<Piece> open_, next_, pieces_;
};

using Command = RenderDevice::Command;

// The pixels a draw may touch: its rect (turned: the reach of its corners about the centre;
// triangles: their box), within its clip and the target.
PixelBox Reach(const Command& c, const SDL_Vertex* vertices, int width, int height) {
    float fx0 = c.x, fy0 = c.y, fx1 = c.x + c.w, fy1 = c.y + c.h;
    if (c.kind == Command::kCopy && c.angle != 0) {
        float px = c.x + c.cx, py = c.y + c.cy;
        float reach = std::max(std::hypot(c.cx, c.cy), std::hypot(c.w - c.cx, c.h - c.cy)) + 1;
        fx0 = px - reach, fy0 = py - reach, fx1 = px + reach, fy1 = py + reach;
    } else if (c.kind == Command::kGeometry) {
        fx0 = fy0 = 1e9f;
        fx1 = fy1 = -1e9f;
        for (int v = 0; v < c.vertexCount; ++v) {
            const SDL_FPoint& p = vertices[c.firstVertex + v].position;
            fx0 = std::min(fx0, p.x), fy0 = std::min(fy0, p.y), fx1 = std::max(fx1, p.x), fy1 = std::max(fy1, p.y);
        }
    }
    PixelBox box{std::max(0, static_cast<int>(std::floor(fx0)) - 1), std::max(0, static_cast<int>(std::floor(fy0)) - 1),
                 std::min(width, static_cast<int>(std::ceil(fx1)) + 1), std::min(height, static_cast<int>(std::ceil(fy1)) + 1)};
    if (c.hasClip) {
        box.x0 = std::max(box.x0, c.clip[0]), box.y0 = std::max(box.y0, c.clip[1]);
        box.x1 = std::min(box.x1, c.clip[0] + c.clip[2]), box.y1 = std::min(box.y1, c.clip[1] + c.clip[3]);
    }
    return box;
}

// Plain copies and fills can be cut by a clip without changing a pixel; stretched or turned
// ones are sampled by where the clip falls in the software renderer.
bool CutsExactly(const Command& c) {
    return c.kind == Command::kFill ||
           (c.kind == Command::kCopy && c.angle == 0 && c.flip == 0 && c.w == static_cast<float>(c.srcW) &&
            c.h == static_cast<float>(c.srcH));
}

// The draw clipped to the pixels of one open piece of its reach.
Command ClippedToPiece(const Command& c, const PixelBox& reach, const Piece& p) {
    Command part = c;
    int px0 = std::max(reach.x0, p.c0 * kCell), py0 = std::max(reach.y0, p.r0 * kCell);
    int px1 = std::min(reach.x1, (p.c1 + 1) * kCell), py1 = std::min(reach.y1, (p.r1 + 1) * kCell);
    part.hasClip = true;
    part.clip[0] = px0, part.clip[1] = py0, part.clip[2] = px1 - px0, part.clip[3] = py1 - py0;
    return part;
}

bool IsOpaque(const Command& c) {
    return c.kind == Command::kOccluder || (c.kind == Command::kFill && c.a == 255) || (c.kind == Command::kCopy && !c.blend && c.angle == 0);
}

// The pixels an opaque draw hides: those inside its rect (a pixel in from an edge that is not
// on a whole pixel, whichever way SDL rounds it), within its clip and the target.
PixelBox OpaqueBox(const Command& c, int width, int height) {
    auto in = [](float v, bool up) {
        float r = std::round(v);
        if (r == v) return static_cast<int>(r);
        return static_cast<int>(up ? std::ceil(v) + 1 : std::floor(v) - 1);
    };
    PixelBox box{in(c.x, true), in(c.y, true), in(c.x + c.w, false), in(c.y + c.h, false)};
    if (c.hasClip) {
        box.x0 = std::max(box.x0, c.clip[0]), box.y0 = std::max(box.y0, c.clip[1]);
        box.x1 = std::min(box.x1, c.clip[0] + c.clip[2]), box.y1 = std::min(box.y1, c.clip[1] + c.clip[3]);
    }
    box.x0 = std::max(box.x0, 0), box.y0 = std::max(box.y0, 0), box.x1 = std::min(box.x1, width), box.y1 = std::min(box.y1, height);
    return box;
}

}  // namespace

std::vector<std::function<void(SDL_Renderer*)>>& RenderDevice::TextureOwners() {
    // Built on first use, so others can register even while static objects are still being
    // initialised.
    static std::vector<std::function<void(SDL_Renderer*)>> owners;
    return owners;
}

RenderDevice* RenderDevice::Current() { return gDevice; }
void RenderDevice::SetCurrent(RenderDevice* device) { gDevice = device; }

// The header spells the format as a number to do without SDL's headers; this stops the build if
// the two ever differ.
static_assert(RenderDevice::kTextureFormat == SDL_PIXELFORMAT_ARGB8888);

SDL_Texture* RenderDevice::TextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format == kTextureFormat) return SDL_CreateTextureFromSurface(renderer, surface);
    // The converted copy is freed once the texture holds its pixels; the surface passed in stays
    // the caller's. A null surface or a failed conversion gives a null texture, which DrawTexture
    // skips.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, kTextureFormat, 0);
    if (!converted) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, converted);
    SDL_FreeSurface(converted);
    return texture;
}

std::unique_ptr<RenderDevice> RenderDevice::CreateOffscreen(int width, int height) {
    std::unique_ptr<RenderDevice> d(new RenderDevice());
    d->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!d->surface_) {
        Log::Error("cannot make an off-screen picture of {}x{}: {}", width, height, SDL_GetError());
        return nullptr;
    }
    d->renderer_ = SDL_CreateSoftwareRenderer(d->surface_);
    if (!d->renderer_) {
        Log::Error("cannot start the software renderer: {}", SDL_GetError());
        return nullptr;
    }
    d->ownsRenderer_ = true;
    d->cutsPieces_ = CutsPiecesOn(d->renderer_);
    d->keepsPictures_ = KeepsPicturesOn(d->renderer_);
    d->width_ = width;
    d->height_ = height;
    SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
    return d;
}

std::unique_ptr<RenderDevice> RenderDevice::ForWindow(SDL_Window* window, SDL_Renderer* renderer) {
    std::unique_ptr<RenderDevice> d(new RenderDevice());
    d->renderer_ = renderer;
    d->window_ = window;
    d->cutsPieces_ = CutsPiecesOn(renderer);
    d->keepsPictures_ = KeepsPicturesOn(renderer);
    d->RefreshSize();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return d;
}

RenderDevice::~RenderDevice() {
    if (recording_) EndFrame();
    if (gDevice == this) gDevice = nullptr;
    if (underDimPicture_) SDL_DestroyTexture(underDimPicture_);
    if (renderer_) {
        Sprite::ReleaseTextures(renderer_);
        for (auto& release : TextureOwners()) release(renderer_);
    }
    if (ownsRenderer_ && renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void RenderDevice::RefreshSize() {
    if (surface_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) {
        width_ = w;
        height_ = h;
    }
}

void RenderDevice::Clear(Color c) {
    Command k;
    k.kind = Command::kFill;
    k.x = k.y = 0;
    k.w = static_cast<float>(width_);
    k.h = static_cast<float>(height_);
    k.r = Byte(c.r), k.g = Byte(c.g), k.b = Byte(c.b), k.a = Byte(c.a);
    // Unblended, so a colour with alpha below 1 replaces the old pixels instead of mixing with
    // them. At full alpha Cull also takes this fill as hiding everything recorded before it.
    k.blend = false;
    Submit(k);  // no clip: the whole target
}

void RenderDevice::FillRect(const ScreenRect& r, Color c) {
    Uint8 alpha = Byte(c.a);
    if (alpha == 0) return;
    Command k;
    k.kind = Command::kFill;
    // SDL measures y down from the top to the rect's upper edge: in a target 720 high, y 100 and h
    // 50 give 720 - 100 - 50 = 570.
    k.x = r.x, k.y = height_ - r.y - r.h, k.w = r.w, k.h = r.h;
    k.r = Byte(c.r), k.g = Byte(c.g), k.b = Byte(c.b), k.a = alpha;
    // An opaque fill is a plain store, not a blend.
    k.blend = alpha != 255;
    // The clip is resolved now because the clip stack may have changed by the time EndFrame
    // executes the list.
    k.hasClip = ClipRect(k.clip);
    Submit(k);
}

double RenderDevice::Visible(const ScreenRect& r) const {
    const ScreenRect* clip = !clips_.empty() ? &clips_.back() : hasBaseClip_ ? &baseClip_ : nullptr;
    ScreenRect screen{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    ScreenRect v = r.Intersect(clip ? clip->Intersect(screen) : screen);
    return static_cast<double>(v.w) * v.h;
}

void RenderDevice::DrawTexture(SDL_Texture* texture, const ScreenRect& dst, const DrawParams& p, const int* src) {
    if (!texture || dst.w <= 0 || dst.h <= 0) return;
    Command k;
    k.kind = Command::kCopy;
    k.texture = texture;
    k.a = Byte(p.color.a);
    k.r = Byte(p.color.r), k.g = Byte(p.color.g), k.b = Byte(p.color.b);
    // Blending is skipped only when texture and tint are both opaque; that also lets Cull count an
    // unturned copy as hiding what lies beneath it.
    k.blend = !(p.opaque && k.a == 255);
    if (src) {
        k.hasSrc = true;
        for (int i = 0; i < 4; ++i) k.src[i] = src[i];
        k.srcW = src[2];
        k.srcH = src[3];
    } else {
        SDL_QueryTexture(texture, nullptr, nullptr, &k.srcW, &k.srcH);
    }
    k.x = dst.x, k.y = height_ - dst.y - dst.h, k.w = dst.w, k.h = dst.h;
    k.flip = (p.flipX ? SDL_FLIP_HORIZONTAL : 0) | (p.flipY ? SDL_FLIP_VERTICAL : 0);
    // SDL turns clockwise about a point given from the top-left.
    k.angle = -p.rotation;
    // The pivot counts from the bottom-left, SDL's centre from the top-left: pivot (0.5, 0) in a
    // 40x20 rect gives (20, 20), the middle of the bottom edge.
    k.cx = p.pivot.x * dst.w;
    k.cy = (1 - p.pivot.y) * dst.h;
    k.hasClip = ClipRect(k.clip);
    Submit(k);
}

void RenderDevice::DrawGeometry(SDL_Texture* texture, const void* vertices, int count) {
    if (count <= 0) return;
    Command k;
    k.kind = Command::kGeometry;
    k.texture = texture;
    k.hasClip = ClipRect(k.clip);
    // An index and not a pointer, since vertices_ may move as it grows. The bytes are copied, so
    // the caller may reuse its array once this returns.
    k.firstVertex = static_cast<int>(vertices_.size() / sizeof(SDL_Vertex));
    k.vertexCount = count;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &k.srcW, &k.srcH);
    auto* bytes = static_cast<const unsigned char*>(vertices);
    vertices_.insert(vertices_.end(), bytes, bytes + sizeof(SDL_Vertex) * static_cast<size_t>(count));
    Submit(k);
    // Outside a recorded frame the draw is already done, so the bytes are dropped instead of
    // piling up.
    if (!recording_) vertices_.clear();
}

void RenderDevice::AddOccluder(const ScreenRect& r) {
    if (!recording_ || r.w <= 0 || r.h <= 0) return;
    Command k;
    k.kind = Command::kOccluder;
    k.x = r.x, k.y = height_ - r.y - r.h, k.w = r.w, k.h = r.h;
    k.hasClip = ClipRect(k.clip);
    list_.push_back(k);
}

bool RenderDevice::Command::operator==(const Command& o) const {
    // Every field takes part: one left out would let EndFrame mistake a changed frame for the last
    // one and skip it. For triangles this compares only the range; EndFrame compares the vertex
    // bytes themselves.
    return kind == o.kind && texture == o.texture && x == o.x && y == o.y && w == o.w && h == o.h &&
           std::equal(src, src + 4, o.src) && hasSrc == o.hasSrc && srcW == o.srcW && srcH == o.srcH &&
           angle == o.angle && cx == o.cx && cy == o.cy && flip == o.flip && r == o.r && g == o.g && b == o.b &&
           a == o.a && blend == o.blend && hasClip == o.hasClip && std::equal(clip, clip + 4, o.clip) &&
           firstVertex == o.firstVertex && vertexCount == o.vertexCount;
}

void RenderDevice::Submit(const Command& c) {
    if (recording_) list_.push_back(c);
    else Execute(c);
}

void RenderDevice::Execute(const Command& c) {
    if (c.kind == Command::kOccluder) return;
    SDL_Rect clip{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
    // Each command sets its own clip or none, so the result does not depend on the clip the
    // previous draw left behind.
    SDL_RenderSetClipRect(renderer_, c.hasClip ? &clip : nullptr);
    // What it covers within the clip, for the stats.
    float x0 = std::max(0.0f, c.x), y0 = std::max(0.0f, c.y);
    float x1 = std::min(static_cast<float>(width_), c.x + c.w), y1 = std::min(static_cast<float>(height_), c.y + c.h);
    if (c.hasClip) {
        x0 = std::max(x0, static_cast<float>(clip.x));
        y0 = std::max(y0, static_cast<float>(clip.y));
        x1 = std::min(x1, static_cast<float>(clip.x + clip.w));
        y1 = std::min(y1, static_cast<float>(clip.y + clip.h));
    }
    // A rect outside the clip gives a negative width or height, so each is held at 0. Triangles
    // are not measured and count as 0.
    double shown = c.kind == Command::kGeometry ? 0.0 : static_cast<double>(std::max(0.0f, x1 - x0)) * std::max(0.0f, y1 - y0);
    if (c.kind == Command::kFill) {
        ++stats_.fills;
        stats_.fillPixels += shown;
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_FRect rect{c.x, c.y, c.w, c.h};
        if (!c.blend) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRectF(renderer_, &rect);
        if (!c.blend) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    if (c.kind == Command::kGeometry) {
        if (c.texture) {
            // Colour and alpha mods stay on a texture between draws, so the tint of an earlier
            // copy would also tint these vertices, which carry their own colours.
            SDL_SetTextureColorMod(c.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(c.texture, 255);
            SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        }
        // vertices_ must still hold this frame's bytes here, which is why EndFrame swaps it only
        // after executing the list.
        const auto* v = reinterpret_cast<const SDL_Vertex*>(vertices_.data()) + c.firstVertex;
        SDL_RenderGeometry(renderer_, c.texture, v, c.vertexCount, nullptr, 0);
        return;
    }
    SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(c.texture, c.a);
    SDL_SetTextureBlendMode(c.texture, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    ++stats_.blits;
    stats_.pixels += shown;
    // A turned blit counts only as turned, even when it is stretched as well.
    if (c.angle != 0) {
        ++stats_.turnedBlits;
    } else if (c.srcW != static_cast<int>(c.w) || c.srcH != static_cast<int>(c.h)) {
        ++stats_.scaledBlits;
        stats_.scaledPixels += shown;
    }
    SDL_FRect d{c.x, c.y, c.w, c.h};
    SDL_Rect s{c.src[0], c.src[1], c.src[2], c.src[3]};
    if (c.angle == 0 && c.flip == 0) {
        SDL_RenderCopyF(renderer_, c.texture, c.hasSrc ? &s : nullptr, &d);
        return;
    }
    SDL_FPoint centre{c.cx, c.cy};
    SDL_RenderCopyExF(renderer_, c.texture, c.hasSrc ? &s : nullptr, &d, c.angle, &centre,
                      static_cast<SDL_RendererFlip>(c.flip));
}

void RenderDevice::BeginFrame() {
    if (recording_) EndFrame();
    recording_ = DrawMode() != kDrawImmediately;
    // When drawing at once, the stats gather from here on; a recorded frame resets them in
    // EndFrame, where its draws take place.
    if (!recording_) ResetStats();
    list_.clear();
    vertices_.clear();
}

void RenderDevice::EndFrame() {
    bool wasRecording = recording_;
    recording_ = false;
    if (!wasRecording) {
        frameChanged_ = true;
        lastValid_ = false;
        return;
    }
    const bool redrawUnderDim = UnderDimMode() == "redraw";
    const bool keepsDrawn = lastValid_ && DrawMode() == kDrawChanged;
    const size_t dim = redrawUnderDim ? std::string::npos : DimIndex();
    ResetStats();
    size_t overBegin = std::string::npos;
    const bool pictureShows = keepsPictures_ && dim != std::string::npos && PictureShows(dim);
    // Without a picture (a GPU), what is on screen may show what lies under the dim as it was
    // up to a quiet screen's frame ago.
    const bool underFresh = frameSeconds_ >= underDrawnAt_ && frameSeconds_ - underDrawnAt_ < kAmbientFrameSeconds - 1e-6;
    const bool overSame = keepsDrawn && dim != std::string::npos && lastOverBegin_ != std::string::npos &&
                          SameDraws(list_, dim, list_.size(), vertices_, last_, lastOverBegin_, last_.size(), lastVertices_);
    // The same list as last frame's: the target still holds it, unless that frame showed a
    // picture under its dim that has grown too old for what lies under it now.
    if (keepsDrawn && list_ == last_ && vertices_ == lastVertices_ &&
        (keepsPictures_ ? lastOverBegin_ == std::string::npos || pictureShows : !underBehind_ || underFresh)) {
        frameChanged_ = false;
        overBegin = lastOverBegin_;
    } else if (pictureShows) {
        // What is over the dim decides, the picture under it stays.
        overBegin = dim;
        frameChanged_ = !overSame;
        if (frameChanged_) {
            DrawPicture();
            DrawRange(overBegin + 1, list_.size());
        }
    } else if (!keepsPictures_ && overSame && underFresh && WasThere(list_[dim])) {
        // Only what lies under a still dim moved: it waits for its turn.
        frameChanged_ = false;
        overBegin = dim;
        underBehind_ = true;
    } else {
        frameChanged_ = true;
        // A dim that holds still since the last frame: what lies under it goes into the
        // picture, unless frames come too seldom for it to be shown again (a quiet screen).
        const bool reusable = frameSeconds_ - lastFrameSeconds_ < kAmbientFrameSeconds - 1e-6;
        if (keepsPictures_ && dim != std::string::npos && WasThere(list_[dim]) && reusable && MakePicture(dim)) {
            overBegin = dim;
            DrawPicture();
            DrawRange(overBegin + 1, list_.size());
        } else {
            DrawRange(0, list_.size());
            if (!keepsPictures_) overBegin = dim;
            underDrawnAt_ = frameSeconds_;
            underBehind_ = false;
        }
    }
    if (frameChanged_) ApplyClip();
    NoteDims();
    if (dim == std::string::npos) pictureDrawn_ = false;
    lastOverBegin_ = overBegin;
    lastFrameSeconds_ = frameSeconds_;
    std::swap(list_, last_);
    std::swap(vertices_, lastVertices_);
    lastValid_ = true;
    for (SDL_Texture* t : doomed_) SDL_DestroyTexture(t);
    if (!doomed_.empty()) lastValid_ = false;
    doomed_.clear();
}

void RenderDevice::DrawRange(size_t begin, size_t end) {
    Cull(culled_, begin, end);
    for (const Command& c : culled_) Execute(c);
}

size_t RenderDevice::DimIndex() const {
    // The last one, or one under it that holds still while the last changes (a backdrop
    // fading out over a pop-up's dim).
    size_t last = std::string::npos, still = std::string::npos;
    for (size_t i = list_.size(); i-- > 1;) {
        const Command& c = list_[i];
        if (c.kind != Command::kFill || !c.blend) continue;
        float x0 = 0, y0 = 0, x1 = static_cast<float>(width_), y1 = static_cast<float>(height_);
        if (c.hasClip) {
            x0 = std::max(x0, static_cast<float>(c.clip[0])), y0 = std::max(y0, static_cast<float>(c.clip[1]));
            x1 = std::min(x1, static_cast<float>(c.clip[0] + c.clip[2])), y1 = std::min(y1, static_cast<float>(c.clip[1] + c.clip[3]));
        }
        if (!(c.x <= x0 && c.y <= y0 && c.x + c.w >= x1 && c.y + c.h >= y1)) continue;
        if (last == std::string::npos) last = i;
        if (pictureDrawn_ && c == pictureDim_) return i;
        if (still == std::string::npos && WasThere(c)) still = i;
    }
    return still != std::string::npos ? still : last;
}

bool RenderDevice::WasThere(const Command& dim) const {
    return std::find(lastDims_.begin(), lastDims_.end(), dim) != lastDims_.end();
}

void RenderDevice::NoteDims() {
    lastDims_.clear();
    for (const Command& c : list_)
        if (c.kind == Command::kFill && c.blend && c.w >= width_ && c.h >= height_) lastDims_.push_back(c);
}

bool RenderDevice::SameDraws(const std::vector<Command>& a, size_t a0, size_t a1, const std::vector<unsigned char>& av,
                             const std::vector<Command>& b, size_t b0, size_t b1, const std::vector<unsigned char>& bv) {
    if (a1 - a0 != b1 - b0) return false;
    for (size_t i = 0; i < a1 - a0; ++i) {
        const Command& x = a[a0 + i];
        const Command& y = b[b0 + i];
        if (x.kind != Command::kGeometry || y.kind != Command::kGeometry) {
            if (!(x == y)) return false;
            continue;
        }
        // Triangles are the same when their vertices are, wherever the list keeps them.
        Command xs = x, ys = y;
        xs.firstVertex = ys.firstVertex = 0;
        if (!(xs == ys)) return false;
        const size_t n = sizeof(SDL_Vertex) * static_cast<size_t>(x.vertexCount);
        const size_t xa = sizeof(SDL_Vertex) * static_cast<size_t>(x.firstVertex);
        const size_t ya = sizeof(SDL_Vertex) * static_cast<size_t>(y.firstVertex);
        if (xa + n > av.size() || ya + n > bv.size() || !std::equal(av.begin() + xa, av.begin() + xa + n, bv.begin() + ya))
            return false;
    }
    return true;
}

bool RenderDevice::PictureShows(size_t dim) const {
    if (!pictureDrawn_ || !underDimPicture_ || !(list_[dim] == pictureDim_)) return false;
    int w = 0, h = 0;
    SDL_QueryTexture(underDimPicture_, nullptr, nullptr, &w, &h);
    if (w != width_ || h != height_) return false;
    // Still what lies under the dim, or young enough: the world under a dim moves at the
    // rate of a quiet screen, while what is over it keeps every frame.
    if (frameSeconds_ >= pictureMadeAt_ && frameSeconds_ - pictureMadeAt_ < kAmbientFrameSeconds - 1e-6) return true;
    return SameDraws(list_, 0, dim, vertices_, pictureList_, 0, pictureList_.size(), pictureVertices_);
}

bool RenderDevice::MakePicture(size_t dim) {
    int w = 0, h = 0;
    if (underDimPicture_) SDL_QueryTexture(underDimPicture_, nullptr, nullptr, &w, &h);
    if (!underDimPicture_ || w != width_ || h != height_) {
        if (underDimPicture_) SDL_DestroyTexture(underDimPicture_);
        underDimPicture_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, width_, height_);
    }
    // No room for the picture: the frame is drawn in full, which looks the same.
    if (!underDimPicture_ || SDL_SetRenderTarget(renderer_, underDimPicture_) != 0) {
        pictureDrawn_ = false;
        return false;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    DrawRange(0, dim + 1);
    SDL_SetRenderTarget(renderer_, nullptr);
    pictureList_.assign(list_.begin(), list_.begin() + static_cast<std::ptrdiff_t>(dim));
    pictureVertices_ = vertices_;
    pictureDim_ = list_[dim];
    pictureMadeAt_ = frameSeconds_;
    pictureDrawn_ = true;
    return true;
}

void RenderDevice::DrawPicture() {
    Command picture;
    picture.kind = Command::kCopy;
    picture.texture = underDimPicture_;
    picture.w = static_cast<float>(width_), picture.h = static_cast<float>(height_);
    picture.srcW = width_, picture.srcH = height_;
    picture.r = picture.g = picture.b = picture.a = 255;
    picture.blend = false;
    Execute(picture);
}

void RenderDevice::DestroyTexture(SDL_Texture* texture) {
    if (!texture) return;
    if (gDevice) {
        gDevice->lastValid_ = false;
        // The lists kept may name the freed texture, and a new one may take its place: the
        // picture under a dim is only as good as its age.
        gDevice->pictureList_.clear();
        gDevice->pictureVertices_.clear();
        if (gDevice->recording_) {
            gDevice->doomed_.push_back(texture);
            return;
        }
    }
    SDL_DestroyTexture(texture);
}

void RenderDevice::Cull(std::vector<Command>& out, size_t begin, size_t end) {
    out.clear();
    Coverage coverage(covered_, width_, height_);
    const SDL_Vertex* vertices = reinterpret_cast<const SDL_Vertex*>(list_.empty() ? nullptr : vertices_.data());
    for (size_t i = end; i-- > begin;) {
        const Command& c = list_[i];
        const PixelBox reach = Reach(c, vertices, width_, height_);
        if (reach.Empty()) continue;
        // An occluder draws nothing: it only hides.
        if (c.kind != Command::kOccluder) {
            const CellBox cells = CellsOf(reach);
            const CellState state = coverage.StateOf(cells);
            if (!state.anyOpen) continue;  // wholly under opaque draws made after it
            if (!state.anyCovered || !CutsExactly(c) || !cutsPieces_) {
                out.push_back(c);
            } else {
                for (const Piece& p : coverage.OpenPieces(cells)) out.push_back(ClippedToPiece(c, reach, p));
            }
        }
        if (IsOpaque(c)) coverage.Hide(OpaqueBox(c, width_, height_));
    }
    std::reverse(out.begin(), out.end());
}

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void RenderDevice::SetBaseClip(const ScreenRect* r) {
    hasBaseClip_ = r != nullptr;
    if (r) baseClip_ = *r;
    // Pushed clips were cut to the old base, so they are dropped; pops still to come then find an
    // empty stack and do nothing.
    clips_.clear();
    ApplyClip();
}

void RenderDevice::PushClip(const ScreenRect& r) {
    // Since each entry is cut to the one beneath, the top one alone is the whole clip, and
    // ClipRect need not walk the stack. A rect that misses the clip is still pushed, with no area,
    // so every push keeps its matching pop.
    if (!clips_.empty()) clips_.push_back(r.Intersect(clips_.back()));
    else if (hasBaseClip_) clips_.push_back(r.Intersect(baseClip_));
    else clips_.push_back(r);
    ApplyClip();
}

void RenderDevice::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

bool RenderDevice::MayShow(const ScreenRect& r) const {
    // Rects that merely share an edge do not overlap.
    if (!clips_.empty()) return r.Overlaps(clips_.back());
    if (hasBaseClip_) return r.Overlaps(baseClip_);
    return r.Overlaps({0, 0, static_cast<float>(width_), static_cast<float>(height_)});
}

bool RenderDevice::ClipRect(int* out) const {
    const ScreenRect* r = !clips_.empty() ? &clips_.back() : hasBaseClip_ ? &baseClip_ : nullptr;
    if (!r) return false;
    // An empty clip must still clip everything: SDL reads a zero-size rect as "no clip".
    int rect[4] = {static_cast<int>(std::floor(r->x)), static_cast<int>(std::floor(height_ - r->y - r->h)),
                   std::max(1, static_cast<int>(std::ceil(r->w))), std::max(1, static_cast<int>(std::ceil(r->h)))};
    // The one pixel at (-10, -10) lies wholly outside the target, so nothing passes.
    if (r->w <= 0 || r->h <= 0) rect[0] = rect[1] = -10, rect[2] = rect[3] = 1;
    std::copy(rect, rect + 4, out);
    return true;
}

void RenderDevice::ApplyClip() const {
    int c[4];
    SDL_Rect rect;
    bool has = ClipRect(c);
    if (has) rect = {c[0], c[1], c[2], c[3]};
    SDL_RenderSetClipRect(renderer_, has ? &rect : nullptr);
}

std::string RenderDevice::SavePng(const std::string& path) const {
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) return std::string("cannot make a picture: ") + SDL_GetError();
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
        SDL_FreeSurface(shot);
        return std::string("cannot read the frame: ") + SDL_GetError();
    }
    // A screenshot shows the screen: every pixel opaque.
    auto* px = static_cast<Uint32*>(shot->pixels);
    for (int i = 0; i < width_ * height_; ++i) px[i] |= 0xFF000000u;
    // Encoded in memory, then written with every step checked: SDL's file writer does not
    // report a full disk.
    std::string png;
    SDL_RWops* sink = SDL_AllocRW();
    if (!sink) {
        SDL_FreeSurface(shot);
        return std::string("cannot make a picture: ") + SDL_GetError();
    }
    sink->hidden.unknown.data1 = &png;
    sink->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    sink->close = [](SDL_RWops* rw) {
        SDL_FreeRW(rw);
        return 0;
    };
    int rc = IMG_SavePNG_RW(shot, sink, 1);
    SDL_FreeSurface(shot);
    if (rc != 0) return "cannot make a picture for " + path + ": " + IMG_GetError();
    return WriteOutput(path, png);
}

Color RenderDevice::ReadPixel(int x, int y) const {
    Uint32 pixel = 0;
    // The caller's row 0 is the bottom one: with a height of 720 it is SDL's row 719.
    SDL_Rect r{x, height_ - 1 - y, 1, 1};
    SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return {((pixel >> 16) & 255) / 255.0f, ((pixel >> 8) & 255) / 255.0f, (pixel & 255) / 255.0f,
            ((pixel >> 24) & 255) / 255.0f};
}

}  // namespace engine
