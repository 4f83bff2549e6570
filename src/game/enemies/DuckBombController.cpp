#include "game/enemies/DuckBombController.h"

#include "game/enemies/BlinkAndVanish.h"

namespace game {

void DuckBombController::StartUp() {
    StartRoutine(DuckBomb());
}

// 45 quiet seconds, then 5 of blinking.
engine::Routine DuckBombController::DuckBomb() {
    return BlinkAndVanish(&object(), 45);
}

}  // namespace game
