/*
 * Owns one SDL surface and frees it exactly once across moves, Release and destruction, with a
 * null pointer meaning that nothing is owned. It can also write that surface to a PNG.
 */
#include "engine/ui/text/TextImage.h"

#include <SDL2/SDL_image.h>

#include <utility>

#include "engine/runtime/Log.h"

namespace engine {

TextImage::~TextImage() {
    if (surface_) SDL_FreeSurface(surface_);
}

TextImage::TextImage(TextImage&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), metrics_(other.metrics_), reveal_(std::move(other.reveal_)) {}

TextImage& TextImage::operator=(TextImage&& other) noexcept {
    // Without this test, assigning an image to itself would free its surface and then keep the
    // dangling pointer. The metrics are copied, so the source keeps them while its surface becomes
    // null.
    if (this != &other) {
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
        metrics_ = other.metrics_;
        reveal_ = std::move(other.reveal_);
    }
    return *this;
}

SDL_Surface* TextImage::Release() { return std::exchange(surface_, nullptr); }

bool TextImage::SavePng(const std::string& path) const {
    if (!surface_) {
        Log::Warning("Text: nothing to save to {} (empty text image)", path);
        return false;
    }
    if (IMG_SavePNG(surface_, path.c_str()) != 0) {
        Log::Warning("Text: cannot save {}: {}", path, IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
