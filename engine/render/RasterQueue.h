#pragma once
// Pictures waiting to be rasterised where a frame must not wait for them: a browser page, whose
// one thread also answers the player, so a long task there holds everything. There a picture's
// raster is made a band of rows at a time in short slices of work between frames (SvgStrips);
// meanwhile a sprite that has another raster is drawn stretched from it at the right size, and
// one with none is left out only while the start is hidden behind the page's loading screen,
// which stays until a frame lacks nothing. On the desktop and headless nothing waits: a
// picture is made whole when it is first drawn, as always.
#include <array>
#include <memory>
#include <optional>

struct SDL_Renderer;

namespace engine {

class Sprite;
class SvgStrips;

class RasterQueue {
public:
    static void SetPaced(bool paced);
    static bool Paced();
    // While the start is hidden, a sprite drawn for the first time waits too; otherwise it is
    // rasterised at once, so nothing on show ever lacks its picture.
    static void SetStartHidden(bool hidden);
    static bool StartHidden();
    // Whether a draw since the last call had no picture at all and was left out.
    static bool TakeMissed();
    static bool Pending();
    // Works on waiting pictures for about `ms` milliseconds (one band at least); true while
    // more wait. A picture the last frame did not ask for is no longer made.
    static bool Work(double ms);
    // Forgets everything waiting (the end of a run, a test).
    static void Clear();

    // For Sprite: a raster of w×h is wanted (again); a sliced one when `slicedKey` is given.
    struct Want {
        Sprite* sprite = nullptr;
        SDL_Renderer* renderer = nullptr;
        int w = 0, h = 0;
        bool flipX = false, flipY = false;
        std::optional<std::array<int, 16>> slicedKey;  // source then target cuts
        bool operator==(const Want&) const = default;
    };
    static void Ask(const Want& want);
    static void NoteMissed();
    // Whether a raster of the sprite waits, of any size.
    static bool WaitingFor(const Sprite* sprite);
    // A sprite or renderer going: nothing more is made for it.
    static void Forget(const Sprite* sprite);
    static void Forget(const SDL_Renderer* renderer);
};

}  // namespace engine
