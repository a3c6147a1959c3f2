#include "engine/render/RenderDevice.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/runtime/Log.h"

namespace engine {
namespace {
RenderDevice* gDevice = nullptr;

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }
}  // namespace

std::vector<std::function<void(SDL_Renderer*)>>& RenderDevice::TextureOwners() {
    static std::vector<std::function<void(SDL_Renderer*)>> owners;
    return owners;
}

RenderDevice* RenderDevice::Current() { return gDevice; }
void RenderDevice::SetCurrent(RenderDevice* device) { gDevice = device; }

static_assert(RenderDevice::kTextureFormat == SDL_PIXELFORMAT_ARGB8888);

SDL_Texture* RenderDevice::TextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format == kTextureFormat) return SDL_CreateTextureFromSurface(renderer, surface);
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
    d->width_ = width;
    d->height_ = height;
    SDL_SetRenderDrawBlendMode(d->renderer_, SDL_BLENDMODE_BLEND);
    return d;
}

std::unique_ptr<RenderDevice> RenderDevice::ForWindow(SDL_Window* window, SDL_Renderer* renderer) {
    std::unique_ptr<RenderDevice> d(new RenderDevice());
    d->renderer_ = renderer;
    d->window_ = window;
    d->RefreshSize();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return d;
}

RenderDevice::~RenderDevice() {
    if (gDevice == this) gDevice = nullptr;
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
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    ApplyClip();
}

void RenderDevice::FillRect(const ScreenRect& r, Color c) {
    Uint8 alpha = Byte(c.a);
    if (alpha == 0) return;
    ++stats_.fills;
    stats_.fillPixels += Visible(r);
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), alpha);
    SDL_FRect rect{r.x, height_ - r.y - r.h, r.w, r.h};
    // An opaque fill is a plain store, not a blend.
    if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &rect);
    if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

double RenderDevice::Visible(const ScreenRect& r) const {
    const ScreenRect* clip = !clips_.empty() ? &clips_.back() : hasBaseClip_ ? &baseClip_ : nullptr;
    ScreenRect screen{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    ScreenRect v = r.Intersect(clip ? clip->Intersect(screen) : screen);
    return static_cast<double>(v.w) * v.h;
}

void RenderDevice::DrawTexture(SDL_Texture* texture, const ScreenRect& dst, const DrawParams& p, const int* src) {
    if (!texture || dst.w <= 0 || dst.h <= 0) return;
    Uint8 alpha = Byte(p.color.a);
    SDL_SetTextureColorMod(texture, Byte(p.color.r), Byte(p.color.g), Byte(p.color.b));
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_SetTextureBlendMode(texture, p.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    int sw = 0, sh = 0;
    if (src) {
        sw = src[2];
        sh = src[3];
    } else {
        SDL_QueryTexture(texture, nullptr, nullptr, &sw, &sh);
    }
    double shown = Visible(dst);
    ++stats_.blits;
    stats_.pixels += shown;
    if (p.rotation != 0) {
        ++stats_.turnedBlits;
    } else if (sw != static_cast<int>(dst.w) || sh != static_cast<int>(dst.h)) {
        ++stats_.scaledBlits;
        stats_.scaledPixels += shown;
    }
    SDL_FRect d{dst.x, height_ - dst.y - dst.h, dst.w, dst.h};
    SDL_Rect s;
    if (src) s = SDL_Rect{src[0], src[1], src[2], src[3]};
    int flip = (p.flipX ? SDL_FLIP_HORIZONTAL : 0) | (p.flipY ? SDL_FLIP_VERTICAL : 0);
    if (p.rotation == 0 && flip == 0) {
        SDL_RenderCopyF(renderer_, texture, src ? &s : nullptr, &d);
        return;
    }
    // SDL turns clockwise about a point given from the top-left.
    SDL_FPoint centre{p.pivot.x * dst.w, (1 - p.pivot.y) * dst.h};
    SDL_RenderCopyExF(renderer_, texture, src ? &s : nullptr, &d, -p.rotation, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void RenderDevice::SetBaseClip(const ScreenRect* r) {
    hasBaseClip_ = r != nullptr;
    if (r) baseClip_ = *r;
    clips_.clear();
    ApplyClip();
}

void RenderDevice::PushClip(const ScreenRect& r) {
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
    if (!clips_.empty()) return r.Overlaps(clips_.back());
    if (hasBaseClip_) return r.Overlaps(baseClip_);
    return r.Overlaps({0, 0, static_cast<float>(width_), static_cast<float>(height_)});
}

void RenderDevice::ApplyClip() const {
    const ScreenRect* r = !clips_.empty() ? &clips_.back() : hasBaseClip_ ? &baseClip_ : nullptr;
    if (!r) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // An empty clip must still clip everything: SDL reads a zero-size rect as "no clip".
    SDL_Rect rect{static_cast<int>(std::floor(r->x)), static_cast<int>(std::floor(height_ - r->y - r->h)),
                  std::max(1, static_cast<int>(std::ceil(r->w))), std::max(1, static_cast<int>(std::ceil(r->h)))};
    if (r->w <= 0 || r->h <= 0) rect = {-10, -10, 1, 1};
    SDL_RenderSetClipRect(renderer_, &rect);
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
    int rc = IMG_SavePNG(shot, path.c_str());
    SDL_FreeSurface(shot);
    if (rc != 0) return "cannot write " + path + ": " + IMG_GetError();
    return "";
}

Color RenderDevice::ReadPixel(int x, int y) const {
    Uint32 pixel = 0;
    SDL_Rect r{x, height_ - 1 - y, 1, 1};
    SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return {((pixel >> 16) & 255) / 255.0f, ((pixel >> 8) & 255) / 255.0f, (pixel & 255) / 255.0f,
            ((pixel >> 24) & 255) / 255.0f};
}

}  // namespace engine
