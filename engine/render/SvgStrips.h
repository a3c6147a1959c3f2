#pragma once
// One SVG rasterisation made a band of rows at a time, so a large picture never holds the
// thread for long (a browser page, whose one thread also answers the player). Each band is the
// picture drawn through a viewBox cut to its rows; the bands meet where the whole picture's rows
// are. A picture whose header is not plain (no plain size, other attributes on its root) is made
// whole in one band.
#include <memory>
#include <string>

struct SDL_Surface;

namespace engine {

class SvgStrips {
public:
    // The picture at the size the library gives for a request of w×h (it keeps the picture's
    // aspect, so one side may come out smaller).
    SvgStrips(std::string svg, int w, int h);
    ~SvgStrips();
    SvgStrips(const SvgStrips&) = delete;
    SvgStrips& operator=(const SvgStrips&) = delete;

    // Draws up to `rows` more rows (all of them when the picture cannot be cut); false when the
    // picture cannot be drawn at all.
    bool DrawRows(int rows);
    bool Done() const { return failed_ || (started_ && next_ >= height_); }
    bool Failed() const { return failed_; }
    bool Splits() const { return splits_; }
    int RowsLeft() const { return height_ - next_; }
    int Width() const { return width_; }
    // The finished picture in the renderer's format (ARGB), owned by the caller; nullptr
    // before it is done or when it failed.
    SDL_Surface* Take();

private:
    std::string svg_;
    std::string body_;   // everything after the root's opening tag
    int askW_, askH_;
    int width_ = 0, height_ = 0, next_ = 0;
    float viewX_ = 0, viewY_ = 0, unitsPerPixel_ = 1;
    bool splits_ = false, failed_ = false, started_ = false;
    SDL_Surface* picture_ = nullptr;
};

}  // namespace engine
