/*
 * Measures the shipped island scenes as plain JSON, without running the game. Circles are taken
 * from the colliders of three templates and placed at the positions the scenes give for slots,
 * fluffies and spawn points. Each spawn point's circles are then tested against those they must
 * keep clear of. The list of islands comes from the main scene, so an island added there is
 * covered without a change here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Codecs.h"

using engine::Json;

namespace {

namespace fs = std::filesystem;

Json Read(const fs::path& p) {
    std::ifstream in(p);
    return Json::parse(in);
}

// A circle in world units; `what` names it in failure messages.
struct Circle {
    double x, y, r;
    std::string what;
};

// The comparison is strict, so circles that just touch do not overlap: radii 1 and 2 at a distance
// of 3 pass.
bool Overlap(const Circle& a, const Circle& b) { return std::hypot(a.x - b.x, a.y - b.y) < a.r + b.r; }

// The collider of a template's root: its radius and offset.
Circle ColliderOf(const Json& t) {
    // A missing offset counts as (0, 0). Without a circle collider the radius comes back as 0,
    // which the test refuses up front, since a circle without size would hide overlaps.
    for (const Json& c : t["components"])
        if (c["type"] == "CircleCollider") {
            Json off = c.value("offset", Json::array({0, 0}));
            return {off[0].get<double>(), off[1].get<double>(), c["radius"].get<double>(), ""};
        }
    return {0, 0, 0, ""};
}

// A missing group and a group without children both give an empty list.
std::vector<Json> ChildrenOf(const Json& island, const std::string& group) {
    for (const Json& c : island["children"])
        if (c.value("name", "") == group) return c.value("children", std::vector<Json>{});
    return {};
}

}  // namespace

// On every shipped island, what an event puts on the ground and over it (the object and its
// pop-up) keeps off the building slots (their build icons, where structures stand) and off
// the fluffies' happiness pop-ups, so no tap meant for one lands on the other and no bubble
// hides a structure.
TEST(IslandLayoutTest, NoEventSpotOverlapsASlotOrAFluffysPopUpOnAnyIsland) {
    const fs::path assets = TEST_ASSETS_DIR;
    const Circle eventPop = ColliderOf(Read(assets / "templates" / "EventPopUp.json"));
    const Circle happyPop = ColliderOf(Read(assets / "templates" / "HappinessPopUp.json"));
    const Circle icon = ColliderOf(Read(assets / "templates" / "BuildIcon.json"));
    ASSERT_GT(eventPop.r, 0);
    ASSERT_GT(happyPop.r, 0);
    ASSERT_GT(icon.r, 0);
    const double kHappinessLift = 0.5;  // where the island places a pop-up over its fluffy

    const Json main = Read(assets / "scenes" / "GameManager.scene.json");
    std::vector<std::string> islands;
    // Searches the whole tree, so the manager may sit at any depth in the scene. It is a
    // std::function because the lambda calls itself by name.
    std::function<void(const Json&)> find = [&](const Json& j) {
        if (j.is_object()) {
            if (j.value("type", "") == "GameManager") islands = j["islandScenes"].get<std::vector<std::string>>();
            for (const auto& [k, v] : j.items()) find(v);
        } else if (j.is_array()) {
            for (const Json& v : j) find(v);
        }
    };
    find(main);
    ASSERT_FALSE(islands.empty());

    for (const std::string& name : islands) {
        SCOPED_TRACE(name);
        const Json scene = Read(assets / "scenes" / (name + ".scene.json"));
        const Json* island = nullptr;
        for (const Json& o : scene["objects"])
            if (o.value("name", "") == "Island") island = &o;
        ASSERT_TRUE(island);
        Json at = island->value("position", Json::array({0, 0}));
        double scale = island->contains("scale") ? (*island)["scale"][0].get<double>() : 1.0;
        // Turns a child's position into world units: an island at (1, 0) with scale 2 puts a child
        // at (3, 1) on (7, 2). The group's own position is not added, so the groups have to stand
        // at the island's origin, and the x scale serves both axes.
        auto world = [&](const Json& child) {
            Json p = child.value("position", Json::array({0, 0}));
            return std::pair{at[0].get<double>() + scale * p[0].get<double>(), at[1].get<double>() + scale * p[1].get<double>()};
        };
        std::vector<Circle> slots;
        for (const Json& slot : ChildrenOf(*island, "Slots")) {
            auto [x, y] = world(slot);
            // Build icons belong to the island and grow with its scale, unlike the pop-ups below,
            // which keep their template's size and lift.
            slots.push_back({x, y, icon.r * scale, slot["name"].get<std::string>()});
        }
        std::vector<Circle> keepOff = slots;
        for (const Json& fluffy : ChildrenOf(*island, "Fluffies")) {
            auto [x, y] = world(fluffy);
            keepOff.push_back({x + happyPop.x, y + kHappinessLift + happyPop.y, happyPop.r,
                               "the pop-up of " + fluffy["name"].get<std::string>()});
        }
        std::vector<Json> spawns = ChildrenOf(*island, "Spawns");
        ASSERT_FALSE(spawns.empty());
        for (const Json& spawn : spawns) {
            auto [x, y] = world(spawn);
            Circle pop{x + eventPop.x, y + eventPop.y, eventPop.r, ""};
            // The object on the ground gets the pop-up's radius, scaled with the island, and is
            // centred on the point itself without the pop-up's offset.
            Circle object{x, y, eventPop.r * scale, ""};
            for (const Circle& other : keepOff)
                EXPECT_FALSE(Overlap(pop, other)) << spawn["name"] << "'s pop-up overlaps " << other.what;
            // The object is held against the slots alone; the fluffies' pop-ups matter only to the
            // bubble above it.
            for (const Circle& slot : slots)
                EXPECT_FALSE(Overlap(object, slot)) << spawn["name"] << " stands on " << slot.what;
        }
    }
}
