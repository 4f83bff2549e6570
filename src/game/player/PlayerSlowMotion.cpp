// Slow motion: the left stick pulled down slows time (by half) while the
// budget lasts; a spent budget recharges over its time of game time. The
// numbers are the tuning table's.
#include "engine/core/Engine.h"
#include "engine/ui/Joystick.h"
#include "game/player/PlayerController.h"
#include "world/Tuning.h"

namespace game {

void PlayerController::SlowMotion() {
    float dt = engine().DeltaTime();
    if (joystick1->Vertical() < -0.5f) slowJoy = true;

    if (!slowJoy) {
        engine().SetTimeScale(1);
        if (!slowMotion) RechargeStep(dt);
        return;
    }
    if (slowMotion) {
        const float budget = world::Tuning::Current().slowMotionBudget;
        engine().SetTimeScale(world::Tuning::Current().slowMotionScale);
        slowJoy = false;
        // Counted twice: the halved frame time makes the budget last about
        // 3.5 real seconds.
        slowMotionControlTime += 2.0f * dt;
        slowMotionBar->SetScale({(budget - slowMotionControlTime) / budget, 1, 0});
        if (slowMotionControlTime >= budget) {
            slowMotion = false;
            slowMotionControlTime = 0;
        }
        return;
    }
    // A push while recharging only sets the latch, which outlives the
    // recharge.
    engine().SetTimeScale(1);
    RechargeStep(dt);
}

void PlayerController::RechargeStep(float frameTime) {
    const float recharge = world::Tuning::Current().slowMotionRecharge;
    slowMotionTimeControl += frameTime;
    slowMotionBar->SetScale({slowMotionTimeControl / recharge, 1, 0});
    if (slowMotionTimeControl >= recharge) {
        slowMotion = true;
        slowMotionTimeControl = 0;
    }
}

}  // namespace game
