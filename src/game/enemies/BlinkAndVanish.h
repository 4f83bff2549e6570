#pragma once
// The end of a gun box or duck bomb nobody used: after `waitSeconds` it blinks
// grey and white five times, half a second each, then it is removed.
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
}

namespace game {

// Runs as a routine of `object` itself, so it ends early when the object goes.
engine::Routine BlinkAndVanish(engine::SceneObject* object, double waitSeconds);

}  // namespace game
