/*
 * Hands a behaviour's timed sequences to the current scheduler with the behaviour as their owner;
 * with no scheduler, starting logs an error and returns a default handle.
 */
#include "engine/core/Behaviour.h"

#include "engine/runtime/Log.h"

namespace engine {

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    RoutineScheduler* scheduler = RoutineScheduler::Current();
    if (!scheduler) {
        Log::Error("a timed sequence was started with no frame loop running");
        return RoutineHandle();
    }
    return scheduler->Start(this, std::move(routine));
}

void Behaviour::StopAllRoutines() {
    if (RoutineScheduler* scheduler = RoutineScheduler::Current()) scheduler->StopAllOf(this);
}

}  // namespace engine
