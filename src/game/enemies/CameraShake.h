#pragma once
// On the arena's main camera: plays the explosion sound and jolts the camera,
// briefly slowing time, whenever something explodes.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace game {

class CameraShake : public engine::Behaviour {
public:
    // Plays the camera's sound source, the explosion sound.
    void Explosion();
    // Starts a shake on the camera.
    void Shake();
    // Four small moves 0.1 s apart, then time and depth are set back.
    engine::Routine ShakeEnumerator();

    static void Declare(engine::Declaration<CameraShake>& d);

private:
    void Move(float offset);
};

}  // namespace game
