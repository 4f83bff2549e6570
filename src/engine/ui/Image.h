#pragma once
#include "engine/ui/UiElement.h"

namespace engine {

// A picture or a plain coloured panel on the screen.
class Image : public UiElement {
public:
    Picture picture;
    Color color = Color::White();
    // A backdrop: grown in its own shape until it covers the whole screen,
    // whatever the window's shape, so that no screen ends in an empty bar.
    bool coverScreen = false;
    static void Declare(Declaration<Image>& d);
};

}  // namespace engine
