#include "engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/runtime/Log.h"

namespace engine {
namespace {

constexpr size_t kRastersPerSprite = 6;
// Raster sizes are 1/8 octave steps: at most ~9% above the drawn size, drawn scaled down.
constexpr double kStep = 1.0905077326652577;  // 2^(1/8)

std::map<std::string, std::shared_ptr<Sprite>>& Cache() {
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    return cache;
}

int StepUp(float v) {
    if (v <= 1) return 1;
    double k = std::ceil(std::log(v) / std::log(kStep) - 1e-9);
    return static_cast<int>(std::ceil(std::pow(kStep, k) - 1e-6));
}

// Never destroyed: cached sprites may outlive other statics at exit.
std::set<Sprite*>& LiveSprites() {
    static auto* live = new std::set<Sprite*>();
    return *live;
}

bool LooksLikeSvg(const std::string& bytes) {
    return bytes.find("<svg") != std::string::npos && bytes.compare(0, 4, "\x89PNG") != 0;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::FromBytes(const std::string& name, std::string bytes) {
    std::shared_ptr<Sprite> s(new Sprite());
    LiveSprites().insert(s.get());
    s->name_ = name;
    s->vector_ = LooksLikeSvg(bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* probe = s->vector_ ? IMG_LoadSVG_RW(rw) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (!probe) {
        Log::Error("art/{}: cannot read the picture: {}", name, IMG_GetError());
        return nullptr;
    }
    s->size_ = {static_cast<float>(probe->w), static_cast<float>(probe->h)};
    SDL_FreeSurface(probe);
    s->bytes_ = std::move(bytes);
    return s;
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto bytes = AssetIndex::Current().ReadText(AssetKind::Sprite, name);
    if (!bytes) return nullptr;
    auto s = FromBytes(name, std::move(*bytes));
    if (s) cache[name] = s;
    return s;
}

void Sprite::ClearCache() { Cache().clear(); }

Sprite::~Sprite() {
    LiveSprites().erase(this);
    for (Raster& r : rasters_) SDL_DestroyTexture(r.texture);
}

void Sprite::ReleaseTextures(SDL_Renderer* renderer) {
    for (Sprite* s : LiveSprites()) {
        for (auto it = s->rasters_.begin(); it != s->rasters_.end();) {
            if (it->renderer == renderer) {
                SDL_DestroyTexture(it->texture);
                it = s->rasters_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

SDL_Texture* Sprite::TextureFor(SDL_Renderer* renderer, float w, float h) {
    int tw = vector_ ? StepUp(w) : static_cast<int>(size_.x);
    int th = vector_ ? StepUp(h) : static_cast<int>(size_.y);
    tw = std::min(tw, 4096);
    th = std::min(th, 4096);
    for (auto it = rasters_.begin(); it != rasters_.end(); ++it) {
        if (it->w == tw && it->h == th && it->renderer == renderer) {
            rasters_.splice(rasters_.begin(), rasters_, it);
            return rasters_.front().texture;
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    SDL_Surface* surface = vector_ ? IMG_LoadSizedSVG_RW(rw, tw, th) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (!surface) {
        Log::Error("art/{}: cannot draw the picture at {}x{}: {}", name_, tw, th, IMG_GetError());
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    ++rasterCount_;
    rasters_.push_front({tw, th, texture, renderer});
    if (rasters_.size() > kRastersPerSprite) {
        SDL_DestroyTexture(rasters_.back().texture);
        rasters_.pop_back();
    }
    return texture;
}

}  // namespace engine
