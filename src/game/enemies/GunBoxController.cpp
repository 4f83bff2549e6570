#include "game/enemies/GunBoxController.h"

#include "game/enemies/BlinkAndVanish.h"

namespace game {

void GunBoxController::StartUp() {
    StartRoutine(GunBox());
}

// 15 quiet seconds, then 5 of blinking.
engine::Routine GunBoxController::GunBox() {
    return BlinkAndVanish(&object(), 15);
}

}  // namespace game
