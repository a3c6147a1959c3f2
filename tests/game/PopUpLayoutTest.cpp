/*
 * Checks that the bubbles floating over fluffies cover neither each other nor event bubbles. The
 * first tests hand plain boxes to the layout and look at the offsets it returns, where an empty
 * result means that the pop-up waits. The fixture then builds a small island from scenes,
 * templates and a saved record, so that real pop-ups go through the same layout and are measured
 * by their sprites' world bounds. In both parts a pop-up without room is hidden rather than
 * overlapped, and gets its turn once a place is free.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Clock.h"
#include "engine/runtime/Random.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Instantiate.h"
#include "game/core/HappinessPopUp.h"
#include "game/events/InteractableObject.h"
#include "game/island/IslandController.h"
#include "game/island/PopUpLayout.h"
#include "game/save/SaveManager.h"
#include "support/GameFixture.h"

using namespace engine;
using game::HappinessPopUp;
using game::IslandController;
using game::PopUpLayout;
using game::SaveManager;

namespace {

using Box = PopUpLayout::Box;

// A bubble the size of the shipped one (110 x 120 art pixels) over a fluffy standing at x, y.
Box Over(float x, float y) { return {x - 0.29f, y, x + 0.29f, y + 0.63f}; }

struct Fluffy {
    float x, y;
};

// Fluffies crowded as the shipped islands crowd them: two or three at a structure a quarter
// unit apart, fluffies on empty slots and free ones between them.
TEST(PopUpLayout, CrowdedIslandsGetPopUpsThatCoverNeitherEachOtherNorAnEvent) {
    // The limit on waiting pop-ups is an upper bound: a layout that finds room for more still
    // passes, while 0 demands that each pop-up is shown. The bubbles are 0.58 wide, so fluffies
    // 0.25 apart overlap at home and some have to move.
    struct Case {
        const char* name;
        std::vector<Fluffy> fluffies;
        std::vector<Box> events;
        int waitingAtMost;  // pop-ups with no room near their fluffy
    } cases[] = {
        {"ten fluffies on four slots",
         {{-1.1f, 1.3f}, {-0.85f, 1.3f}, {1.1f, 1.25f}, {1.35f, 1.25f}, {-1.05f, -0.1f}, {-0.8f, -0.1f},
          {1.0f, -0.1f}, {-1.8f, 0.5f}, {1.9f, 0.5f}, {-0.4f, 0.5f}},
         {Over(0.3f, 0.3f)},
         0},
        {"three at one structure", {{0, 0}, {0.25f, 0}, {-0.25f, 0}}, {}, 0},
        {"a row shoulder to shoulder", {{0, 0}, {0.2f, 0}, {0.4f, 0}, {0.6f, 0}, {0.8f, 0}, {1.0f, 0}}, {}, 3},
        {"an event bubble right over a fluffy", {{0, 0}, {0.6f, 0}}, {Over(0, 0)}, 0},
        {"events over and beside a fluffy", {{0, 0}, {0.3f, 0}}, {Over(0, 0), Over(0.3f, 0.7f)}, 0},
        {"five on one spot", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}, {}, 4},
        {"hemmed in by events", {{0, 0}}, {Over(0, 0), Over(-0.6f, 0), Over(0.6f, 0), Over(0, 0.6f)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PopUpLayout::PopUp> popUps;
        // The second member is the offset the pop-up already floats at; nullopt means that it has
        // no place yet.
        for (const Fluffy& f : c.fluffies) popUps.push_back({Over(f.x, f.y), std::nullopt});
        // The result has one entry per pop-up in the same order, which lets the loop below pair
        // placed[i] with popUps[i].
        auto placed = PopUpLayout::Place(popUps, c.events);
        ASSERT_EQ(placed.size(), popUps.size());
        std::vector<Box> shown;
        int waiting = 0;
        for (size_t i = 0; i < placed.size(); ++i) {
            if (!placed[i]) {
                ++waiting;
                continue;
            }
            // The limit of 0.61 is just more than a bubble's width of 0.58, so one can move clear
            // to the side of another on the same spot. It is less than the height of 0.63, so it
            // cannot move clear above it.
            EXPECT_LE(std::abs(placed[i]->x), 0.61f) << "a bubble stays by its fluffy";
            EXPECT_GE(placed[i]->y, 0.0f) << "a bubble never sinks onto its fluffy";
            EXPECT_LE(placed[i]->y, 0.61f);
            // The offset is relative to the home box, so the overlap checks need the moved box.
            shown.push_back(popUps[i].home.Moved(*placed[i]));
        }
        EXPECT_LE(waiting, c.waitingAtMost);
        for (size_t i = 0; i < shown.size(); ++i) {
            // Starting at i + 1 compares each pair once and never a box with itself.
            for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_FALSE(shown[i].Overlaps(shown[j])) << i << " and " << j;
            for (const Box& e : c.events) EXPECT_FALSE(shown[i].Overlaps(e)) << i << " covers an event";
        }
    }
}

TEST(PopUpLayout, AFloatingPopUpKeepsItsPlaceAndAWaitingOneTakesFreedRoom) {
    // Four on one spot: three float side by side, the fourth waits.
    std::vector<PopUpLayout::PopUp> popUps(4, {Over(0, 0), std::nullopt});
    auto placed = PopUpLayout::Place(popUps, {});
    ASSERT_TRUE(placed[0] && placed[1] && placed[2]);
    // With shifts of at most 0.61 to either side, bubbles homed at x = 0 share the range from
    // -0.90 to 0.90. That is 1.80 wide: three bubbles take 1.74, and a fourth has no room.
    EXPECT_FALSE(placed[3]);
    // Moved aside earlier, it stays there while that place is clear, also once room opens
    // at its own spot.
    std::vector<PopUpLayout::PopUp> again = {{Over(0, 0), engine::Vec2{0.36f, 0}}};
    auto kept = PopUpLayout::Place(again, {});
    ASSERT_TRUE(kept[0]);
    EXPECT_FLOAT_EQ(kept[0]->x, 0.36f);
    // An event that lands on it moves it.
    auto moved = PopUpLayout::Place(again, {Over(0.36f, 0)});
    // The event covers x from 0.07 to 0.65, exactly where the bubble floats at its offset of 0.36,
    // so the earlier place can no longer be kept.
    ASSERT_TRUE(moved[0]);
    EXPECT_FALSE(again[0].home.Moved(*moved[0]).Overlaps(Over(0.36f, 0)));
    // The first collected (gone from the list), the waiting one floats.
    auto freed = PopUpLayout::Place({{Over(0, 0), std::nullopt}}, {});
    // The waiting pop-up is passed in again without an offset. What it needs to float is a list in
    // which the others no longer take the room.
    EXPECT_TRUE(freed[0]);
}

// The island lays its real pop-ups out: a hut whose three spots stand a quarter unit apart,
// an event at a spawn point right above them.
const char* kMain = R"({"objects": [
  {"name": "Camera", "components": [{"type": "Camera"}]},
  {"name": "GM", "components": [{"type": "GameManager", "structureData": "cat", "happinessCollectAmount": 1,
     "islandScenes": ["Isle"], "islandRating": {"RatingRequirement": [3, 5, 8]},
     "ui": {"canvas": {"ref": 1}, "happinessPopUp": "PopUp", "eventPopUp": "EventBubble", "heart": "Heart"}}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "id": 1}]}]})";

// The single entry has index 0, which is the number the saved record uses for the structure on
// slot 0. Its prefab name must match the template registered as "Hut".
const char* kCatalogue = R"({"structureData": [{"price": 100, "food": 3, "structurePrefab": "Hut"}]})";

const char* kHut = R"({"name": "Hut", "components": [{"type": "Structure", "fluffyActivity": [{"ref": 2}, {"ref": 3}, {"ref": 4}]}],
  "children": [{"id": 2, "name": "Spot 0", "active": false}, {"id": 3, "name": "Spot 1", "position": [0.25, 0], "active": false},
               {"id": 4, "name": "Spot 2", "position": [-0.25, 0], "active": false}]})";

const char* kIsle = R"({"objects": [
  {"name": "Controller", "components": [{"type": "IslandController",
     "islandSlots": [{"structureTransform": {"ref": 10}}],
     "spawns": [{"spawnTransform": {"ref": 11}}], "events": [{"eventObject": "Thing", "percentage": 100}]}]},
  {"id": 10, "name": "Slot 0"},
  {"id": 11, "name": "Spawn 0", "position": [0.9, 0.7]}]})";

// Builds the island through the normal loading path. The parts find each other by name: the main
// scene names the catalogue "cat", the scene "Isle" and the templates, so a name changed in one
// text must be changed in the others too.
class IslandPopUpLayoutTest : public test::GameTest {
protected:
    IslandPopUpLayoutTest() {
        // Ten o'clock is 0.4167 of a day, so the saved times of 46379.41 lie about ten minutes
        // back.
        app->GetClock().Set(*CivilTime::Parse("2026-12-23T10:00:00"));
        AddScene("GameManager", kMain);
        AddScene("Isle", kIsle);
        AssetIndex::Current().AddInMemory(AssetKind::Data, "cat", kCatalogue);
        AddTemplate("Hut", kHut);
        AddTemplate("PopUp", R"({"name": "PopUp", "tag": "HappinessPopUp", "components": [
            {"type": "HappinessPopUp"}, {"type": "CircleCollider", "radius": 0.3, "offset": [0, 0.3]}],
            "children": [{"name": "Bubble", "components": [{"type": "SpriteRenderer", "size": [0.57, 0.62], "pivot": [0.5, 0.07]}]}]})");
        AddTemplate("EventBubble", R"({"name": "EventBubble", "tag": "EventPopUp", "components": [{"type": "EventPopUp"}],
            "children": [{"name": "Lift", "position": [0, 0.3], "children": [
              {"name": "Bubble", "components": [{"type": "SpriteRenderer", "size": [0.57, 0.62], "pivot": [0.5, 0.07]}]}]}]})");
        AddTemplate("Thing", R"({"name": "Thing", "components": [{"type": "InteractableObject", "eventNum": -1}]})");
        AddTemplate("Heart", R"({"name": "Heart", "components": [{"type": "RectTransform"}, {"type": "Heart"}]})");
        // A fixed seed gives the same random numbers in each run, so the layout under test does
        // not vary.
        Random::Seed(5);
        // Three fluffies at the hut, the event saved at the spawn point above them.
        store.SetString("save", R"({"islandSaves": [{"islandName": "Isle", "fluffyCount": 3, "islandSlotStructure": [0],
            "lastResetOA": 46379.41, "lastUpgradeOA": 46379.41, "islandEvents": [{"islandSlotNum": 0, "eventNum": 0}],
            "activeFluffies": [{"slotNum": 0, "structureNum": 0, "fluffyNum": 0}, {"slotNum": 0, "structureNum": 0, "fluffyNum": 1},
                               {"slotNum": 0, "structureNum": 0, "fluffyNum": 2}]}], "mapTutorial": true})");
        // Scenes, templates and the saved record must be in place by now, because loading the main
        // scene starts the game that looks them up.
        app->Scenes().LoadNow("GameManager", false);
        Frames(3);
    }

    // The boxes of the pop-ups that show, and of the event bubble.
    static Box BoxOf(GameObject* bubble) {
        // The object passed in must carry a SpriteRenderer itself. Passing the pop-up's root
        // instead of its "Bubble" child would give a null pointer here.
        auto* art = bubble->GetComponent<SpriteRenderer>();
        Vec2 min, max;
        art->WorldBounds(min, max);
        return {min.x, min.y, max.x, max.y};
    }
    // Returns the boxes of the pop-ups that float and counts the others in waiting, which is set
    // to 0 first so that a caller can reuse its variable. It also checks that a waiting pop-up has
    // its bubble switched off and does not carry the tag.
    std::vector<Box> Shown(int& waiting) {
        std::vector<Box> out;
        waiting = 0;
        for (const Ref<GameObject>& p : IslandController::instance->happinessPopUps) {
            auto* h = p->GetComponent<HappinessPopUp>();
            if (h->Waiting()) {
                ++waiting;
                EXPECT_FALSE(p->Find("Bubble")->ActiveSelf());
                EXPECT_NE(p->tag, "HappinessPopUp") << "a waiting pop-up is not there to tap";
                continue;
            }
            out.push_back(BoxOf(p->Find("Bubble")));
        }
        return out;
    }
};

}  // namespace

TEST_F(IslandPopUpLayoutTest, PopUpsOfACrowdedIslandCoverNothingAndWaitingOnesComeWhenOneIsCollected) {
    IslandController* island = IslandController::instance;
    ASSERT_NE(island, nullptr);
    ASSERT_EQ(island->happinessPopUps.size(), 3u);
    GameObject* event = island->spawns[0].spawnedObject.Get();
    ASSERT_NE(event, nullptr);
    auto* object = event->GetComponent<game::InteractableObject>();
    ASSERT_TRUE(object && object->popUp);
    GameObject* eventBubble = object->popUp->Find("Lift/Bubble");
    ASSERT_NE(eventBubble, nullptr);
    // Measured once: the later checks also use this box, so they rely on the event bubble staying
    // where it is.
    Box eventBox = BoxOf(eventBubble);

    int waiting = 0;
    std::vector<Box> shown = Shown(waiting);
    EXPECT_EQ(static_cast<int>(shown.size()) + waiting, 3);
    EXPECT_EQ(shown.size(), 2u) << "beside each other rather than one on the other";
    EXPECT_EQ(waiting, 1) << "no room left by the event";
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(shown[i].Overlaps(eventBox)) << i;
        for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_FALSE(shown[i].Overlaps(shown[j])) << i << ", " << j;
    }

    // Collecting one frees its room once it has faded: a waiting one takes it.
    int before = waiting;
    // Loops over a copy, so that a change to the island's own list while one is collected cannot
    // upset the loop.
    for (const Ref<GameObject>& p : std::vector(island->happinessPopUps))
        if (!p->GetComponent<HappinessPopUp>()->Waiting()) {
            p->GetComponent<HappinessPopUp>()->CollectHappiness();
            // Destroying the pop-up at once replaces the wait for its fade, and the frames that
            // follow give the layout the chance to fill the room.
            Destroy(p.Get());
            break;
        }
    Frames(2);
    shown = Shown(waiting);
    EXPECT_EQ(static_cast<int>(shown.size()) + waiting, 2);
    // One of three was waiting. With one collected two are left, and both must now show, so the
    // count falls from 1 to 0.
    EXPECT_EQ(waiting, before - 1) << "the waiting one has come";
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(shown[i].Overlaps(eventBox));
        for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_FALSE(shown[i].Overlaps(shown[j]));
    }
}
