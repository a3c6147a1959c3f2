#pragma once
// Sits on the root of a structure's template (and of an island-upgrade structure): the spots
// where fluffies are shown busy at it. A shown spot holds a fluffy, a hidden one is free; an
// entry may be left empty. The island shows and hides the spots; this behaviour does nothing
// on its own.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"

namespace game {

class Structure : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> fluffyActivity;

    static void Describe(engine::ClassBuilder<Structure>& c);
};

}  // namespace game
