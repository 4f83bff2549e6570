#pragma once
// An orthographic camera: shows `halfHeight` world units above and below its
// position; the width follows the window's shape.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class Camera : public Component {
public:
    // Lets SceneObject::Get find it by kind before any type lookup.
    static constexpr ComponentKind kKind = ComponentKind::Camera;
    using KindRoot = Camera;
    Camera() : Component(kKind) {}

    float halfHeight = 5;
    Color background{0.1f, 0.1f, 0.15f, 1};
    bool primary = true;
    static void Declare(Declaration<Camera>& d);
};

}  // namespace engine
