/*
 * Registers a sprite's picture, tint, drawing order, scale, size, tiling and offset as named
 * fields, each name bound to the member that holds it.
 */
#include "engine/render/SpriteRenderer.h"

namespace engine {

void SpriteRenderer::Declare(Declaration<SpriteRenderer>& d) {
    d.Field("picture", &SpriteRenderer::picture);
    d.Field("color", &SpriteRenderer::color);
    d.Field("order", &SpriteRenderer::order);
    d.Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
    d.Field("size", &SpriteRenderer::size);
    d.Field("tiled", &SpriteRenderer::tiled);
    d.Field("offset", &SpriteRenderer::offset);
}

}  // namespace engine
