/*
 * Scales the scene's joysticks from the geometry recorded once at start, and applies the settings
 * again whenever a polled value differs from the copy applied last.
 */
#include "screens/JoystickSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "world/Settings.h"

namespace screens {

using Number = world::Settings::Number;
using Flag = world::Settings::Flag;

void JoystickSettings::StartUp() {
    for (engine::SceneObject* o : engine().AllObjects())
        for (engine::Joystick* j : o->GetAll<engine::Joystick>())
            sticks_.push_back({j->RefTo(j), j->size, j->radius, o->LocalPosition()});
    Apply();
}

void JoystickSettings::FrameUpdate() {
    if (world::Settings::Get(Number::JoystickSize) != size_ ||
        world::Settings::Get(Number::JoystickOpacity) != opacity_ ||
        world::Settings::Get(Flag::FloatingSticks) != floating_)
        Apply();
}

void JoystickSettings::Apply() {
    size_ = world::Settings::Get(Number::JoystickSize);
    opacity_ = world::Settings::Get(Number::JoystickOpacity);
    floating_ = world::Settings::Get(Flag::FloatingSticks);
    float k = float(size_);
    // Each result comes from the recorded original, not from the stick's present state, so
    // repeated calls do not compound: a radius of 50 becomes 75 at size 1.5 and is 50 again at
    // size 1.
    for (const Stick& s : sticks_) {
        engine::Joystick* j = s.joystick.get();
        if (!j) continue;
        j->size = s.size * k;
        j->radius = s.radius * k;
        j->opacity = float(opacity_);
        j->floating = floating_;
        j->object().SetLocalPosition({s.position.x * k, s.position.y * k, s.position.z});
    }
}

}  // namespace screens
