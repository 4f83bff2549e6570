/*
 * Hands a behaviour's routine to the engine's scheduler, tied to the behaviour's object.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

void Behaviour::StartRoutine(Routine routine) {
    engine().routines().Start(object(), std::move(routine));
}

}  // namespace engine
