/*
 * Registers a line's end points, coordinate space, colour, width and drawing order as named
 * fields, each bound to its member.
 */
#include "engine/render/LineRenderer.h"

namespace engine {

void LineRenderer::Declare(Declaration<LineRenderer>& d) {
    d.Field("point0", &LineRenderer::point0);
    d.Field("point1", &LineRenderer::point1);
    d.Field("useWorldSpace", &LineRenderer::useWorldSpace);
    d.Field("color", &LineRenderer::color);
    d.Field("width", &LineRenderer::width);
    d.Field("order", &LineRenderer::order);
}

}  // namespace engine
