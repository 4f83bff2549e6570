#include "engine/render/Camera.h"

namespace engine {

void Camera::Declare(Declaration<Camera>& d) {
    d.Field("halfHeight", &Camera::halfHeight);
    d.Field("background", &Camera::background);
    d.Field("primary", &Camera::primary);
}

}  // namespace engine
