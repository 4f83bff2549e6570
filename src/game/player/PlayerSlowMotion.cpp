// Slow motion: the left stick pulled down halves the time scale while the
// budget lasts; a spent budget recharges over 25 seconds of game time.
#include "engine/core/Engine.h"
#include "engine/ui/Joystick.h"
#include "game/player/PlayerController.h"

namespace {
constexpr float kBudget = 3.5f;
constexpr float kRecharge = 25.0f;
}  // namespace

void PlayerController::SlowMotion() {
    float dt = engine().DeltaTime();
    if (joystick1->Vertical() < -0.5f) slowJoy = true;

    if (!slowJoy) {
        engine().SetTimeScale(1);
        if (!slowMotion) RechargeStep(dt);
        return;
    }
    if (slowMotion) {
        engine().SetTimeScale(0.5f);
        slowJoy = false;
        // Counted twice: the halved frame time makes the budget last about
        // 3.5 real seconds.
        slowMotionControlTime += 2.0f * dt;
        slowMotionBar->SetScale({(kBudget - slowMotionControlTime) / kBudget, 1, 0});
        if (slowMotionControlTime >= kBudget) {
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
    slowMotionTimeControl += frameTime;
    slowMotionBar->SetScale({slowMotionTimeControl / kRecharge, 1, 0});
    if (slowMotionTimeControl >= kRecharge) {
        slowMotion = true;
        slowMotionTimeControl = 0;
    }
}
