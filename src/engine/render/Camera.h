#pragma once
// An orthographic camera: shows `halfHeight` world units above and below its
// position; the width follows the window's shape between two limits. A
// window narrower than `narrowestAspect` (a portrait phone) sees the same
// landscape view with bars above and below rather than a zoomed-in one; one
// wider than `widestAspect` gets bars at the sides rather than a view past
// the scenery's end.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/render/WorldView.h"

namespace engine {

class Camera : public Component {
public:
    // Lets SceneObject::Get find it by kind before any type lookup.
    static constexpr ComponentKind kKind = ComponentKind::Camera;
    using KindRoot = Camera;
    Camera() : Component(kKind) {}

    float halfHeight = 5;
    float narrowestAspect = 16.f / 9.f;  // width / height
    float widestAspect = 2.4f;
    Color background{0.1f, 0.1f, 0.15f, 1};
    bool primary = true;
    // What it shows on a window of this size, from where it is now.
    WorldView ViewOn(int windowWidth, int windowHeight) const;
    static void Declare(Declaration<Camera>& d);
};

}  // namespace engine
