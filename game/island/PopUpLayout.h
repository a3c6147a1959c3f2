#pragma once
// Where the happiness pop-ups of a crowded island float, so that none covers another or an
// event's bubble: a pop-up keeps its place while that stays clear, the others take the
// nearest clear place above and beside their fluffy, and one with no clear place near its
// fluffy waits unseen until room frees (a pop-up collected, an event gone).
#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace game {

class PopUpLayout {
public:
    struct Box {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool Overlaps(const Box& o) const { return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY; }
        Box Moved(engine::Vec2 by) const { return {minX + by.x, minY + by.y, maxX + by.x, maxY + by.y}; }
    };
    struct PopUp {
        Box home;                            // its box right over its fluffy
        std::optional<engine::Vec2> offset;  // where it floats now, from home; none while it waits
    };

    // The new offset of every pop-up, in order; none for one that has to wait. Earlier
    // pop-ups are served first, so the result is the same for the same island.
    static std::vector<std::optional<engine::Vec2>> Place(const std::vector<PopUp>& popUps, const std::vector<Box>& keepClear);

    // The places tried around a fluffy, nearest first: up to about a bubble's width aside
    // and up, so a moved bubble still reads as its fluffy's.
    static const std::vector<engine::Vec2>& Candidates();
};

}  // namespace game
