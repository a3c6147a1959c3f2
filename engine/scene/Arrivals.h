#pragma once
// Files that come after the first playable frame: a browser fetches the music, the fonts of
// other scripts and such once the game is on screen. While some are on their way, a file
// that is missing may just not be here yet, so what needs one waits and looks again when a
// batch has arrived, instead of calling it lost. Nothing is ever on its way on a desktop.
#include <cstdint>

namespace engine {

class Arrivals {
public:
    // True while some of the program's files are still being fetched.
    static bool Pending() { return pending_; }
    // Grows by one each time files have arrived, so a cache of "not found" knows to look again.
    static uint64_t Generation() { return generation_; }

    // Told by the host (and by tests).
    static void SetPending(bool pending) { pending_ = pending; }
    static void Arrived() { ++generation_; }

    // Something on show waits for a file still on its way (a label's font, a picture), so
    // the host shows that it is loading; asked once a frame, after drawing.
    static void Awaited() { awaited_ = true; }
    static bool TakeAwaited() {
        const bool awaited = awaited_ && pending_;
        awaited_ = false;
        return awaited;
    }

private:
    static inline bool pending_ = false;
    static inline bool awaited_ = false;
    static inline uint64_t generation_ = 0;
};

}  // namespace engine
