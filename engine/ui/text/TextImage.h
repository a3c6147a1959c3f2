#pragma once
// The rasterizer's answer: an owned surface plus what the layout found out.
#include <SDL2/SDL_surface.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct TextMetrics {
    int textWidth = 0;  // laid-out text, window px
    int textHeight = 0;
    int lineCount = 0;
    float fontSize = 0;     // final size after shrink-to-fit, reference px
    int pixelFontSize = 0;  // the same in window px: what the glyphs were drawn at
    bool fits = true;       // false when even the minimum size overflows the box (clipped)
    int missingGlyphs = 0;  // characters no installed font has (drawn as boxes)
    bool leftover = false;  // a paragraph ends on a line of one short word (LayoutResult)
    int cutWords = 0;       // lines that start inside a word too wide for the line
    // The ink drawn (alpha at least half), image px, inclusive; inkRight < inkLeft when none.
    int inkLeft = 0, inkTop = 0, inkRight = -1, inkBottom = -1;
};

// One line of a picture made for typing (TextRequest::typing): the rows it owns and where
// each of its letters ends, picture px.
struct RevealLine {
    int top = 0, bottom = 0;  // rows [top, bottom): down to the next line's top, the first from 0
    int left = 0;             // where the line starts (its alignment)
    struct Stop {
        uint32_t chars;  // characters of the plain text up to and with the letter
        int right;       // the picture's columns [0, right) show the line up to it
    };
    std::vector<Stop> stops;
};

// Surface format: SDL_PIXELFORMAT_ARGB8888 with straight (not premultiplied) alpha, the
// same as SDL_ttf's blended output, ready for SDL_CreateTextureFromSurface with
// SDL_BLENDMODE_BLEND. The image is the box size where a box side is given, else the
// text's size on that side. Empty() means there is nothing to draw (no surface).
class TextImage {
public:
    TextImage() = default;
    TextImage(SDL_Surface* surface, const TextMetrics& metrics) : surface_(surface), metrics_(metrics) {}
    ~TextImage();
    TextImage(TextImage&& other) noexcept;
    TextImage& operator=(TextImage&& other) noexcept;
    TextImage(const TextImage&) = delete;
    TextImage& operator=(const TextImage&) = delete;

    bool Empty() const { return surface_ == nullptr; }
    SDL_Surface* Surface() const { return surface_; }
    // Hands the surface to the caller (who frees it with SDL_FreeSurface).
    SDL_Surface* Release();
    int Width() const { return surface_ ? surface_->w : 0; }
    int Height() const { return surface_ ? surface_->h : 0; }
    const TextMetrics& Metrics() const { return metrics_; }
    void SetMetrics(const TextMetrics& metrics) { metrics_ = metrics; }
    // The lines' letters, for showing the text typed so far (empty unless asked for).
    const std::vector<RevealLine>& Reveal() const { return reveal_; }
    void SetReveal(std::vector<RevealLine> reveal) { reveal_ = std::move(reveal); }

    // Debug aid: writes the image as a PNG (SDL2_image). False, and logged, on failure.
    bool SavePng(const std::string& path) const;

private:
    SDL_Surface* surface_ = nullptr;
    TextMetrics metrics_;
    std::vector<RevealLine> reveal_;
};

}  // namespace engine
