/*
 * Builds a WorldView from the object's position and the camera's settings, computed anew on each
 * call so that it follows moves and window changes, and declares those settings as scene fields.
 */
#include "engine/render/Camera.h"

#include "engine/core/SceneObject.h"

namespace engine {

WorldView Camera::ViewOn(int windowWidth, int windowHeight) const {
    return WorldView::Fit(object().Position().xy(), halfHeight, windowWidth, windowHeight, narrowestAspect,
                          widestAspect);
}

void Camera::Declare(Declaration<Camera>& d) {
    d.Field("halfHeight", &Camera::halfHeight).positive = true;
    d.Field("background", &Camera::background);
    d.Field("primary", &Camera::primary);
    d.Field("narrowestAspect", &Camera::narrowestAspect);
    d.Field("widestAspect", &Camera::widestAspect);
}

}  // namespace engine
