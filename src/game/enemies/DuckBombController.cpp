/*
 * Starts the duck's countdown once, at start-up, and leaves the work to BlinkAndVanish.
 */
#include "game/enemies/DuckBombController.h"

#include "game/enemies/BlinkAndVanish.h"

void DuckBombController::StartUp() {
    StartRoutine(DuckBomb());
}

// 45 quiet seconds, then 5 of blinking.
engine::Routine DuckBombController::DuckBomb() {
    return BlinkAndVanish(&object(), 45);
}
