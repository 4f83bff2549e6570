#include "engine/ui/Joystick.h"

#include "engine/core/WorldLimits.h"

#include <cmath>

namespace engine {

void Joystick::SetValue(Vec2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = {};
    float length = v.Length();
    if (length <= 1) {
        value_ = v;
        return;
    }
    // Rounding can leave v / length a hair outside the circle; such a value
    // would move again when set a second time, and a replay that sets the
    // recorded value would then differ from the run it recorded.
    float k = 1 / length;
    Vec2 clamped = v * k;
    while (clamped.Length() > 1) {
        k = std::nextafter(k, 0.0f);
        clamped = v * k;
    }
    value_ = clamped;
}

Vec2 Joystick::CenterOn(Vec2 screenHalfExtents) const {
    return heldAt_ ? *heldAt_ : UiElement::CenterOn(screenHalfExtents);
}

void Joystick::Declare(Declaration<Joystick>& d) {
    DeclareElement(d);
    d.Field("radius", &Joystick::radius).Size(limits::kLargestElement);
    d.Field("opacity", &Joystick::opacity).Within(0, 1);
    d.Field("floating", &Joystick::floating);
}

}  // namespace engine
