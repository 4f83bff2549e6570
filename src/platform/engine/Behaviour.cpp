/*
 * Hands a routine to the engine's scheduler, started under this behaviour's own scene object.
 */
#include "platform/engine/Behaviour.h"

#include "platform/engine/Engine.h"
#include "platform/engine/RoutineScheduler.h"

namespace engine {

void Behaviour::StartRoutine(Routine routine) {
    engine().routines().Start(object(), std::move(routine));
}

}  // namespace engine
