#pragma once
#include "engine/ui/UiElement.h"

namespace engine {

// A picture or a plain coloured panel on the screen.
class Image : public UiElement {
public:
    Picture picture;
    Color color = Color::White();
    static void Declare(Declaration<Image>& d);
};

}  // namespace engine
