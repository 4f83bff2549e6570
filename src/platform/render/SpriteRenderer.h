#pragma once
// Draws a picture at its object's transform, tinted; hidden when disabled.
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace engine {

class SpriteRenderer : public Component {
public:
    Picture picture;
    Color color = Color::White();
    int order = 0;             // higher draws on top
    float pixelsPerUnit = 16;  // picture pixels per world unit
    static void Declare(Declaration<SpriteRenderer>& d);
};

}  // namespace engine
