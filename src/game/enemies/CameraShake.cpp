#include "game/enemies/CameraShake.h"

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "world/Settings.h"
#include "world/Tuning.h"

namespace game {

namespace {
constexpr double kMoveGap = 0.1;
constexpr float kCameraDepth = -10;
// Each move goes 1% of the way toward a target offset by k on x and y and at
// depth 0, so it shifts the camera by 0.08 and pulls it slightly forward.
constexpr float kMoveFraction = 0.01f;
constexpr float kOffset = 8;
}  // namespace

void CameraShake::Explosion() {
    if (auto* sound = object().Get<engine::SoundSource>()) sound->Play();
}

void CameraShake::Shake() {
    StartRoutine(ShakeEnumerator());
}

// With the player's screen-shake setting off the camera keeps still; the
// slowed time and the depth reset still happen.
void CameraShake::Move(float offset) {
    if (!world::Settings::Get(world::Settings::Flag::ScreenShake)) return;
    engine::Vec3 p = object().Position();
    engine::Vec3 target{p.x + offset, p.y + offset, 0};
    object().SetPosition(p + (target - p) * kMoveFraction);
}

engine::Routine CameraShake::ShakeEnumerator() {
    engine().SetTimeScale(world::Tuning::Current().explosionTimeScale);
    Move(-kOffset);
    co_await engine::Wait(kMoveGap);
    Move(kOffset);
    co_await engine::Wait(kMoveGap);
    Move(kOffset);
    co_await engine::Wait(kMoveGap);
    Move(-kOffset);
    co_await engine::Wait(kMoveGap);
    engine().SetTimeScale(1);
    engine::Vec3 p = object().Position();
    object().SetPosition({p.x, p.y, kCameraDepth});
}

void CameraShake::Declare(engine::Declaration<CameraShake>& d) {
    d.Operation("Shake", &CameraShake::Shake);
}

}  // namespace game
