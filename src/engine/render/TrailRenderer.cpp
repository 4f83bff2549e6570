/*
 * Registers a trail's settings, with size limits on its time and width; the recorded points are
 * not registered.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/WorldLimits.h"

namespace engine {

void TrailRenderer::Declare(Declaration<TrailRenderer>& d) {
    d.Field("material", &TrailRenderer::material);
    d.Field("time", &TrailRenderer::time).Size(60);
    d.Field("width", &TrailRenderer::width).Size(limits::kLongest);
    d.Field("order", &TrailRenderer::order);
}

}  // namespace engine
