/*
 * Holds a stick's value within the unit circle, and declares its editable fields.
 */
#include "platform/ui/Joystick.h"

#include <cmath>

namespace engine {

void Joystick::SetValue(Vec2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = {};
    float length = v.Length();
    // (3, 4) has length 5 and becomes (0.6, 0.8).
    value_ = length > 1 ? v * (1 / length) : v;
}

void Joystick::Declare(Declaration<Joystick>& d) {
    DeclareElement(d);
    d.Field("radius", &Joystick::radius);
    d.Field("opacity", &Joystick::opacity);
}

}  // namespace engine
