/*
 * Fills an island's anchors with sample objects through two operations that work alike: each walks
 * one of the controller's lists, clears the anchor's first child and puts the test template there.
 * Neither touches the save record or the slots' own structure numbers.
 */
#include "game/island/TestStructures.h"

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/Instantiate.h"
#include "game/structures/Structure.h"
#include "game/island/IslandController.h"

namespace game {
using namespace engine;

void TestStructures::Describe(ClassBuilder<TestStructures>& c) {
    c.Field("testStructure", &TestStructures::testStructure);
    c.Field("testEvent", &TestStructures::testEvent);
    c.Field("islandController", &TestStructures::islandController);
    c.Operation("DisplayStructuresInSlots", &TestStructures::DisplayStructuresInSlots);
    c.Operation("DisplayEvents", &TestStructures::DisplayEvents);
}
TINY_CLASS(TestStructures);

// The old child goes before the template is checked, so a repeated run replaces the sample instead
// of stacking a second one, and a run with no template set just empties the slots. Only the first
// child is removed.
void TestStructures::DisplayStructuresInSlots() {
    IslandController* island = islandController.Get();
    if (!island) return;
    for (auto& slot : island->islandSlots) {
        GameObject* anchor = slot.structureTransform.Get();
        if (!anchor) continue;
        if (anchor->ChildCount() > 0) DestroyNow(anchor->Child(0));
        if (!testStructure.IsSet()) continue;
        GameObject* made = Instantiate(testStructure, anchor);
        if (Structure* structure = made ? made->GetComponent<Structure>() : nullptr)
            for (auto& spot : structure->fluffyActivity)
                if (GameObject* s = spot.Get()) s->SetActive(true);
    }
}

void TestStructures::DisplayEvents() {
    IslandController* island = islandController.Get();
    if (!island) return;
    // Walks the spawns list, not spawnsAvailable; an entry without an anchor is skipped.
    for (auto& spawn : island->spawns) {
        GameObject* anchor = spawn.spawnTransform.Get();
        if (!anchor) continue;
        if (anchor->ChildCount() > 0) DestroyNow(anchor->Child(0));
        if (testEvent.IsSet()) Instantiate(testEvent, anchor);
    }
}

}  // namespace game
