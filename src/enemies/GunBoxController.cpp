#include "enemies/GunBoxController.h"

#include "enemies/BlinkAndVanish.h"

void GunBoxController::StartUp() { StartRoutine(GunBox()); }

// 15 quiet seconds, then 5 of blinking.
engine::Routine GunBoxController::GunBox() { return BlinkAndVanish(&object(), 15); }
