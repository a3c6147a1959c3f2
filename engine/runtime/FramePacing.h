#pragma once
// How long a window waits after one frame before starting the next. Anything the player
// does, or anything moving that would stutter, gets every display frame; a quiet screen,
// where only ambient motion (the sea, idle loops) is left, is drawn a few times a second,
// yet never later than a routine waiting on time is due.

namespace engine {

struct PaceState {
    double displaySeconds = 1.0 / 60.0;  // one refresh of the display
    bool pointerHeld = false;
    double sinceInput = 0;  // seconds since the last pointer or key event
    bool busy = false;      // Application::Busy()
    double nextWake = -1;   // seconds until a routine's timed wait ends; negative: none
};

// Input this recent keeps the full rate, so a touch's answer and what follows are smooth.
constexpr double kQuietAfterInput = 2.0;
// Frame time of a quiet screen: ambient motion only, ten frames a second.
constexpr double kAmbientFrameSeconds = 0.1;
// A longer gap between frames (a stall, a sleep) is not game time.
constexpr double kMaxFrameSeconds = 0.25;

// Seconds from the start of one frame to the start of the next.
double FrameInterval(const PaceState& state);

// Where the host offers a frame each display refresh (a browser's animation frames): how
// long after a frame that took `elapsed` seconds the offers are let pass. Nothing at the full
// rate; on a quiet screen until half a refresh before the next frame is due, so that offer
// is taken.
double HeldSeconds(double interval, double displaySeconds, double elapsed);

}  // namespace engine
