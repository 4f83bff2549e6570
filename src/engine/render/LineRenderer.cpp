/*
 * Registers a two-point line's fields with their bounds: both end points lie within the farthest
 * world distance either way, and the longest length limits the width.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/WorldLimits.h"

namespace engine {

void LineRenderer::Declare(Declaration<LineRenderer>& d) {
    d.Field("point0", &LineRenderer::point0).Within(-limits::kFarthest, limits::kFarthest);
    d.Field("point1", &LineRenderer::point1).Within(-limits::kFarthest, limits::kFarthest);
    d.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    d.Field("color", &LineRenderer::color);
    d.Field("width", &LineRenderer::width).Size(limits::kLongest);
    d.Field("order", &LineRenderer::order);
}

}  // namespace engine
