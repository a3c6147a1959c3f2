#include "game/island/PopUpLayout.h"

#include <algorithm>
#include <cmath>

namespace game {
using engine::Vec2;

const std::vector<Vec2>& PopUpLayout::Candidates() {
    static const std::vector<Vec2> candidates = [] {
        std::vector<Vec2> c;
        for (int up = 0; up <= 4; ++up)
            for (int aside = -5; aside <= 5; ++aside) c.push_back({0.12f * static_cast<float>(aside), 0.15f * static_cast<float>(up)});
        // Nearest first; rising costs a little more than moving aside, since a bubble
        // lifted off its fluffy reads less as its own. Ties: left before right.
        std::stable_sort(c.begin(), c.end(), [](Vec2 a, Vec2 b) {
            float da = std::abs(a.x) + 1.2f * a.y, db = std::abs(b.x) + 1.2f * b.y;
            if (std::abs(da - db) > 1e-4f) return da < db;
            return a.x < b.x;
        });
        return c;
    }();
    return candidates;
}

std::vector<std::optional<Vec2>> PopUpLayout::Place(const std::vector<PopUp>& popUps, const std::vector<Box>& keepClear) {
    std::vector<std::optional<Vec2>> out(popUps.size());
    std::vector<Box> taken = keepClear;
    auto clear = [&taken](const Box& b) {
        return std::none_of(taken.begin(), taken.end(), [&b](const Box& t) { return t.Overlaps(b); });
    };
    // Those already floating stay put while their place is clear: nothing jumps about when
    // a neighbour is collected.
    std::vector<bool> settled(popUps.size(), false);
    for (size_t i = 0; i < popUps.size(); ++i) {
        if (!popUps[i].offset) continue;
        Box b = popUps[i].home.Moved(*popUps[i].offset);
        if (!clear(b)) continue;
        taken.push_back(b);
        out[i] = popUps[i].offset;
        settled[i] = true;
    }
    for (size_t i = 0; i < popUps.size(); ++i) {
        if (settled[i]) continue;
        for (Vec2 by : Candidates()) {
            Box b = popUps[i].home.Moved(by);
            if (!clear(b)) continue;
            taken.push_back(b);
            out[i] = by;
            break;
        }
    }
    return out;
}

}  // namespace game
