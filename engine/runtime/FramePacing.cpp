/*
 * Chooses the gap between frames, and how much of it remains to be held back.
 */
#include "engine/runtime/FramePacing.h"

#include <algorithm>

namespace engine {

double FrameInterval(const PaceState& s) {
    double display = s.displaySeconds > 0 ? s.displaySeconds : 1.0 / 60.0;
    // Written as a negation so that a NaN also gets the full rate.
    if (s.pointerHeld || s.busy || !(s.sinceInput >= kQuietAfterInput)) return display;
    double wait = kAmbientFrameSeconds;
    if (s.nextWake >= 0) wait = std::min(wait, s.nextWake);
    return std::max(display, wait);
}

double HeldSeconds(double interval, double displaySeconds, double elapsed) {
    if (!(interval > displaySeconds)) return 0;
    // At 60 Hz, a 0.1 s interval after a 0.005 s frame holds for about 0.087 s.
    return std::max(0.0, interval - displaySeconds / 2 - elapsed);
}

}  // namespace engine
