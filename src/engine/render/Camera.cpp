/*
 * Computes the world view for a window size afresh on each call from the object's current
 * position, so a moved camera needs no update, and declares the camera's settings as named fields.
 */
#include "engine/render/Camera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/WorldLimits.h"

namespace engine {

WorldView Camera::ViewOn(int windowWidth, int windowHeight) const {
    return WorldView::Fit(object().Position().xy(), halfHeight, windowWidth, windowHeight, narrowestAspect,
                          widestAspect);
}

void Camera::Declare(Declaration<Camera>& d) {
    // Size runs before the assignment, so this lower bound stands whatever Size itself put there.
    d.Field("halfHeight", &Camera::halfHeight).Size(limits::kFarthestHalfHeight).least = limits::kNearestHalfHeight;
    d.Field("background", &Camera::background);
    d.Field("primary", &Camera::primary);
    d.Field("narrowestAspect", &Camera::narrowestAspect).Size(10);
    d.Field("widestAspect", &Camera::widestAspect).Size(10);
}

}  // namespace engine
