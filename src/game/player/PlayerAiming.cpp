// Aiming the gun, the aim ray, the laser sight and the camera follow.
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Joystick.h"
#include "game/player/PlayerController.h"

namespace game {

void PlayerController::GunMovement() {
    gun->SetPosition(object().Position() + gunPlayerVec);

    // A released stick leaves the gun where it was. A stick along one axis
    // (an arrow key, straight up) turns it, as it turns the aim ray the next
    // shot follows.
    if (joystick2->Horizontal() != 0 || joystick2->Vertical() != 0) {
        joystickHorizontalBackup = joystick2->Horizontal();
        joystickVerticalBackup = joystick2->Vertical();
    }
    gunAngle = std::atan2(joystickVerticalBackup, joystickHorizontalBackup) * engine::kRadToDeg;

    gunRotationVec = {0, 0, gunAngle - gunFix};
    gunRotation = engine::Rotation::FromEulerDegrees(gunRotationVec);
    gunRotationVec2 = {0, 0, gunAngle};
    gunRotation2 = engine::Rotation::FromEulerDegrees(gunRotationVec2);
    gun->SetRotation(gunRotation);

    // Facing flips when the aim passes about 91.15 degrees either side of
    // straight right (cos of half the angle crossing 0.7).
    float w = gunRotation2.w;
    if (w < 0.7f && gunScale)
        Mirror(180, false);
    else if (w > 0.7f && !gunScale)
        Mirror(0, true);
}

void PlayerController::Mirror(float newGunFix, bool facingRight) {
    engine::Vec3 gs = gun->Scale();
    gun->SetScale({-gs.x, gs.y, gs.z});
    gunFix = newGunFix;
    engine::Vec3 ps = object().Scale();
    object().SetScale({-ps.x, ps.y, 0});
    gunPlayerVec = {-gunPlayerVec.x, gunPlayerVec.y, 0};
    gunScale = facingRight;
}

void PlayerController::WriteRay() {
    float h = joystick2->Horizontal();
    float v = joystick2->Vertical();
    if (h == 0 && v == 0) return;
    engine::Vec2 from = object().Position().xy();
    raycast = engine().physics().Raycast(from, {h, v}, 1000, layer);
    engine().DrawDebugLine(from, raycast.point);
}

void PlayerController::WriteLaser() {
    laserPoint->SetScale(gun->Scale().x > 0 ? engine::Vec3{1, 1, 1} : engine::Vec3{-1, 1, 1});
    laserPoint->SetRotation(gun->Rotation());
    engine::Vec3 origin = gun->Child(1)->Position();
    engine::Vec2 direction = laserPoint->Child(0)->Position().xy();
    engine::RayHit laser = engine().physics().Raycast(origin.xy(), direction, 1000, laserLayer);
    engine().DrawDebugLine(origin.xy(), laser.point);
    lineRenderer->SetPosition(0, origin);
    lineRenderer->SetPosition(1, engine::Vec3{laser.point, 0});
}

void PlayerController::CameraMovement() {
    engine::Camera* camera = engine().MainCamera();
    if (!camera) return;
    engine::SceneObject& cam = camera->object();
    engine::Vec3 at = cam.Position();
    engine::Vec3 target{object().Position().x, at.y, at.z};
    cam.SetPosition(at + (target - at) * 0.05f);
}

}  // namespace game
