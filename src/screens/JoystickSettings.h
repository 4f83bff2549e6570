#pragma once
// On every arena: the on-screen joysticks take the size, opacity and layout
// (fixed or floating) of the settings when the arena starts, and again in the
// frame after any of them changes. A joystick's gap to the screen edge it is
// anchored to grows and shrinks with it, so that a large stick stays whole on
// the screen.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Joystick.h"

namespace screens {

class JoystickSettings : public engine::Behaviour {
public:
    void StartUp() override;
    void FrameUpdate() override;

    static void Declare(engine::Declaration<JoystickSettings>&) {}

private:
    // A joystick as the scene made it.
    struct Stick {
        engine::Ref<engine::Joystick> joystick;
        engine::Vec2 size;
        float radius;
        engine::Vec3 position;
    };
    void Apply();

    std::vector<Stick> sticks_;
    double size_ = 0;
    double opacity_ = 0;
    bool floating_ = false;
};

}  // namespace screens
