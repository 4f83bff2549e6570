#include "engine/render/SpriteRenderer.h"

#include "engine/core/WorldLimits.h"

namespace engine {

void SpriteRenderer::Declare(Declaration<SpriteRenderer>& d) {
    d.Field("picture", &SpriteRenderer::picture);
    d.Field("color", &SpriteRenderer::color);
    d.Field("order", &SpriteRenderer::order);
    // Fewer than one picture pixel a unit makes a picture hundreds of units wide.
    d.Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit).Size(4096).least = 1;
    // 0 along both keeps the picture's own size.
    d.Field("size", &SpriteRenderer::size).Within(0, limits::kLongest);
    d.Field("tiled", &SpriteRenderer::tiled);
    d.Field("offset", &SpriteRenderer::offset).Within(-limits::kLongest, limits::kLongest);
}

}  // namespace engine
