/*
 * Registers four of the trail's settings by name; the recorded points are not among them.
 */
#include "engine/render/TrailRenderer.h"

namespace engine {

void TrailRenderer::Declare(Declaration<TrailRenderer>& d) {
    d.Field("material", &TrailRenderer::material);
    d.Field("time", &TrailRenderer::time);
    d.Field("width", &TrailRenderer::width);
    d.Field("order", &TrailRenderer::order);
}

}  // namespace engine
