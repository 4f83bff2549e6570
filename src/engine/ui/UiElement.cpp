#include "engine/ui/UiElement.h"

#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine {

Vec2 UiElement::CenterOn(Vec2 screenHalfExtents) const {
    Vec2 at = object().Position().xy();
    return {anchor.x * screenHalfExtents.x + at.x, anchor.y * screenHalfExtents.y + at.y};
}

// The area drawn for the control: its size times its object's scale.
bool UiElement::Contains(Vec2 point, Vec2 screenHalfExtents) const {
    Vec2 c = CenterOn(screenHalfExtents);
    Vec3 scale = object().WorldScale();
    return std::abs(point.x - c.x) <= size.x * std::abs(scale.x) * 0.5f &&
           std::abs(point.y - c.y) <= size.y * std::abs(scale.y) * 0.5f;
}

}  // namespace engine
