#pragma once
// A component with game logic: the hooks of Component plus timed sequences it owns.
#include "engine/core/Component.h"
#include "engine/runtime/Routine.h"

namespace engine {

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other) {}

    // Runs the routine at once up to its first wait; it ends with this behaviour's object.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();
};

}  // namespace engine
