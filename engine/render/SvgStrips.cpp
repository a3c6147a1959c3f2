/*
 * Rasterises one SVG in horizontal bands that are copied into a single surface. The constructor
 * decides whether the root tag is simple enough to be replaced by one with a cut viewBox, and
 * works out the final size and scale. DrawRows is then called until Done, each call adding rows at
 * next_, and Take hands the surface over. Whenever cutting is ruled out, at the start or by an
 * unexpected band, the same DrawRows call draws the whole picture in one go.
 */
#include "engine/render/SvgStrips.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <optional>

#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"
#include "engine/render/SvgHeader.h"

namespace engine {
namespace {

// The viewBox is kept as x, y, width and height in the picture's own units; width and height are
// in pixels.
struct Root {
    float width = 0, height = 0;
    float view[4] = {0, 0, 0, 0};
};

// The root's size and viewBox when it has nothing else that changes how it is drawn
// (preserveAspectRatio, a transform, a style), and its viewBox has the picture's aspect.
std::optional<Root> PlainRoot(const std::string& tag) {
    Root root;
    bool width = false, height = false, view = false;
    size_t at = 4;  // past "<svg"
    while (true) {
        while (at < tag.size() && std::isspace(static_cast<unsigned char>(tag[at]))) ++at;
        if (at >= tag.size()) break;
        size_t eq = tag.find('=', at);
        // Anything that does not parse as name="value" gives up on cutting, which only means the
        // picture is drawn whole.
        if (eq == std::string::npos || eq + 1 >= tag.size()) return std::nullopt;
        std::string name = tag.substr(at, eq - at);
        char quote = tag[eq + 1];
        if (quote != '"' && quote != '\'') return std::nullopt;
        size_t close = tag.find(quote, eq + 2);
        if (close == std::string::npos) return std::nullopt;
        std::string value = tag.substr(eq + 2, close - eq - 2);
        at = close + 1;
        // Safe to skip because each band's own root declares it. Other attributes, xmlns:xlink
        // among them, are refused below, since the band's root would lose them.
        if (name == "xmlns") continue;
        if (name == "width" || name == "height") {
            auto v = svg::PlainLength(value);
            if (!v) return std::nullopt;
            (name == "width" ? root.width : root.height) = *v;
            (name == "width" ? width : height) = true;
        } else if (name == "viewBox") {
            if (!svg::ReadViewBox(value, root.view)) return std::nullopt;
            view = true;
        } else {
            return std::nullopt;
        }
    }
    if (!width || !height) return std::nullopt;
    // Without a viewBox one unit is one pixel, with the origin at the top-left.
    if (!view) root.view[2] = root.width, root.view[3] = root.height;
    if (!(root.view[2] > 0) || !(root.view[3] > 0)) return std::nullopt;
    // Another aspect is centred by the library: cut bands would not line up.
    float sx = root.width / root.view[2], sy = root.height / root.view[3];
    // The tolerance is relative to the larger scale. A 200×100 picture with a 400×200 viewBox
    // passes at 0.5 both ways; 200×100 with 400×300 does not.
    if (std::fabs(sx - sy) > 1e-6f * std::max(sx, sy)) return std::nullopt;
    return root;
}

SDL_Surface* Rasterise(const std::string& text, int w, int h) { return Sprite::RasteriseSvg(text, w, h); }

}  // namespace

SvgStrips::SvgStrips(std::string svg, int w, int h) : svg_(std::move(svg)), askW_(w), askH_(h) {
    size_t open = svg_.find("<svg");
    size_t close = open == std::string::npos ? open : svg_.find('>', open);
    std::optional<Root> root;
    // A self-closing root has no body to put into bands. A '>' inside a quoted value cuts the tag
    // short, and PlainRoot then misses the closing quote and refuses it.
    if (close != std::string::npos && svg_[close - 1] != '/') root = PlainRoot(svg_.substr(open, close - open));
    if (!root) return;  // drawn whole
    // The size and scale the library works out for the whole picture.
    float scale = std::min(static_cast<float>(w) / root->width, static_cast<float>(h) / root->height);
    // A 400×300 picture asked for at 200×200 has scale 0.5 and comes out 200×150; with a viewBox
    // 800 wide, each pixel then spans 4 units.
    width_ = static_cast<int>(std::ceil(root->width * scale));
    height_ = static_cast<int>(std::ceil(root->height * scale));
    if (width_ <= 0 || height_ <= 0) return;
    unitsPerPixel_ = root->view[2] / (root->width * scale);
    viewX_ = root->view[0];
    viewY_ = root->view[1];
    // The body still ends with the root's closing tag, so a band only needs a new opening tag in
    // front.
    body_ = svg_.substr(close + 1);
    splits_ = true;
}

SvgStrips::~SvgStrips() {
    if (picture_) SDL_FreeSurface(picture_);
}

bool SvgStrips::DrawRows(int rows) {
    // Also protects the clamp below, whose upper bound must be at least 1.
    if (Done()) return !failed_;
    started_ = true;
    if (!splits_) {
        // One band: the whole picture, as the library draws it.
        SDL_Surface* whole = Rasterise(svg_, askW_, askH_);
        SDL_Surface* argb = whole ? SDL_ConvertSurfaceFormat(whole, RenderDevice::kTextureFormat, 0) : nullptr;
        if (whole) SDL_FreeSurface(whole);
        if (!argb) {
            failed_ = true;
            return false;
        }
        picture_ = argb;
        width_ = argb->w;
        // Setting next_ to the full height makes Done true after this single call.
        height_ = next_ = argb->h;
        return true;
    }
    if (!picture_) {
        picture_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, RenderDevice::kTextureFormat);
        if (!picture_) {
            failed_ = true;
            return false;
        }
    }
    // At least one row is drawn even for rows of 0, so repeated calls always finish. With 150 rows
    // in all and 128 done, a request for 64 draws 22.
    int n = std::clamp(rows, 1, height_ - next_);
    // At 4 units per pixel and a viewBox starting at 0, rows 64 to 127 of a picture 200 wide
    // become the viewBox 0 256 800 256.
    std::string band = fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="{} {} {} {}">)",
                                   width_, n, viewX_, viewY_ + static_cast<float>(next_) * unitsPerPixel_,
                                   static_cast<float>(width_) * unitsPerPixel_, static_cast<float>(n) * unitsPerPixel_);
    band += body_;
    SDL_Surface* strip = Rasterise(band, width_, n);
    if (!strip || strip->w != width_ || strip->h != n) {
        // Not what the bands assume: the picture is drawn whole after all.
        if (strip) SDL_FreeSurface(strip);
        // Rows already made are dropped. With splits_ off, the nested call takes the whole-picture
        // branch, so this recurses only once.
        SDL_FreeSurface(picture_);
        picture_ = nullptr;
        splits_ = false;
        next_ = 0;
        return DrawRows(rows);
    }
    // Converts straight into the picture, starting at row next_; the pitch is used because a row
    // may be longer in memory than its pixels.
    SDL_ConvertPixels(width_, n, strip->format->format, strip->pixels, strip->pitch, RenderDevice::kTextureFormat,
                      static_cast<Uint8*>(picture_->pixels) + static_cast<size_t>(next_) * picture_->pitch, picture_->pitch);
    SDL_FreeSurface(strip);
    next_ += n;
    return true;
}

// Clearing picture_ passes ownership on: the destructor no longer frees the surface, and a second
// call returns nullptr.
SDL_Surface* SvgStrips::Take() {
    if (!Done() || failed_) return nullptr;
    SDL_Surface* s = picture_;
    picture_ = nullptr;
    return s;
}

}  // namespace engine
