#pragma once
// A layout aid for whoever lays out an island: fills every slot with a test structure (its
// fluffy spots shown) and every event spawn point with a test event, so a screenshot shows
// whether everything fits. Takes no part in play.
#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/scene/Template.h"

namespace game {

class IslandController;

class TestStructures : public engine::Behaviour {
public:
    engine::TemplateRef testStructure;
    engine::TemplateRef testEvent;
    engine::Ref<IslandController> islandController;

    void DisplayStructuresInSlots();
    void DisplayEvents();
    static void Describe(engine::ClassBuilder<TestStructures>& c);
};

}  // namespace game
