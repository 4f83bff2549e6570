#pragma once
// Draws a picture at its object's transform, tinted; hidden when disabled.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

class SpriteRenderer final : public Component {
public:
    Picture picture;
    Color color = Color::White();
    int order = 0;             // higher draws on top
    float pixelsPerUnit = 16;  // picture pixels per world unit
    // Drawn size in world units before the object's scale; zero keeps the
    // picture's own size (pixels / pixelsPerUnit).
    Vec2 size{0, 0};
    // Repeats the picture at its own size over `size` instead of stretching
    // it (floors and walls).
    bool tiled = false;
    // Where the picture's centre sits in the object's local space: scenery
    // that carries a floor or a wall on past the play area hangs off the
    // floor's or the wall's own object.
    Vec2 offset{0, 0};
    static void Declare(Declaration<SpriteRenderer>& d);
};

}  // namespace engine
