#include "app/IslandLayoutCheck.h"

#include <cstdio>

#include "engine/core/GameObject.h"

namespace app {
using engine::GameObject;

namespace {

// Art pixels of the reference canvas (192 to a world unit), from the spot's point, y up.
constexpr float kPixelsPerUnit = 192;

struct Box {
    float left, bottom, right, top;
    bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

Box Around(float x, float y, float left, float bottom, float right, float top) {
    return {x + left, y + bottom, x + right, y + top};
}

// What is drawn of each, around its point: a structure's 240 px picture without its clear
// margin; a fluffy's 120 px picture, 50 px above its feet; an event object (about 100x90)
// and its bubble (110x120 with its tail tip 8 px up, lifted 58 px from the object's middle).
Box StructureArt(float x, float y, float scale = 1) {
    return Around(x, y, -110 * scale, -100 * scale, 110 * scale, 120 * scale);
}
Box FluffyArt(float x, float feet) { return Around(x, feet, -60, -10, 60, 110); }
Box EventObject(float x, float y) { return Around(x, y, -50, -45, 50, 45); }
Box EventBubble(float x, float y) { return Around(x, y, -55, 49, 55, 169); }

struct Spot {
    std::string name;
    float x, y;
    float scale;
};

std::vector<Spot> SpotsOf(const GameObject& island, const char* group) {
    std::vector<Spot> out;
    const GameObject* g = island.Find(group);
    if (!g) return out;
    for (size_t i = 0; i < g->ChildCount(); ++i) {
        const GameObject* c = g->Child(i);
        const auto& p = c->transform.localPosition;
        out.push_back({c->name, p.x * kPixelsPerUnit, p.y * kPixelsPerUnit, c->transform.localScale.x});
    }
    return out;
}

std::string At(const Spot& s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " (%.0f, %.0f)", s.x, s.y);
    return s.name + buf;
}

}  // namespace

std::vector<std::string> IslandLayoutProblems(const std::string& file, const GameObject& root) {
    std::vector<std::string> problems;
    if (root.name != "Island" || !root.Find("Spawns")) return problems;
    const std::vector<Spot> slots = SpotsOf(root, "Slots");
    const std::vector<Spot> fluffies = SpotsOf(root, "Fluffies");
    const std::vector<Spot> spawns = SpotsOf(root, "Spawns");
    // Bought upgrades stand at the front corners, drawn smaller than a slot's structure.
    const std::vector<Spot> upgrades = SpotsOf(root, "Upgrades");
    auto say = [&](const Spot& spawn, const std::string& what, const std::string& covered) {
        problems.push_back(file + ": " + At(spawn) + ": its event " + what + " covers " + covered);
    };
    for (const Spot& spawn : spawns) {
        const Box bubble = EventBubble(spawn.x, spawn.y);
        const Box object = EventObject(spawn.x, spawn.y);
        for (const Spot& slot : slots) {
            const Box art = StructureArt(slot.x, slot.y);
            if (bubble.Overlaps(art)) say(spawn, "bubble", "the structure at " + At(slot));
            else if (object.Overlaps(art)) say(spawn, "object", "the structure at " + At(slot));
        }
        for (const Spot& upgrade : upgrades) {
            const Box art = StructureArt(upgrade.x, upgrade.y, upgrade.scale);
            if (bubble.Overlaps(art)) say(spawn, "bubble", "the upgrade at " + At(upgrade));
            else if (object.Overlaps(art)) say(spawn, "object", "the upgrade at " + At(upgrade));
        }
        for (const Spot& fluffy : fluffies) {
            const Box art = FluffyArt(fluffy.x, fluffy.y);
            if (bubble.Overlaps(art)) say(spawn, "bubble", "the fluffy at " + At(fluffy));
            else if (object.Overlaps(art)) say(spawn, "object", "the fluffy at " + At(fluffy));
        }
        for (const Spot& other : spawns) {
            if (&other == &spawn) continue;
            if (bubble.Overlaps(EventObject(other.x, other.y)) || bubble.Overlaps(EventBubble(other.x, other.y)))
                say(spawn, "bubble", "the event at " + At(other));
        }
    }
    return problems;
}

}  // namespace app
