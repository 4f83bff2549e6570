#pragma once
// How the 1280 x 720 reference screen of the controls maps onto a window:
// scaled uniformly to fit, centred, with the extra room on the longer side
// left to the controls' anchors. Reference units have the origin at the
// screen's centre and y up; pixels have it at the top left and y down.
#include <algorithm>

#include "engine/core/Math.h"
#include "engine/ui/UiElement.h"

namespace engine {

struct UiScreen {
    int pixelWidth = 1280;
    int pixelHeight = 720;
    float scale = 1;             // pixels per reference unit
    Vec2 halfExtents{640, 360};  // the window's half size in reference units

    static UiScreen ForWindow(int width, int height) {
        UiScreen s;
        s.pixelWidth = std::max(width, 1);
        s.pixelHeight = std::max(height, 1);
        s.scale = std::min(s.pixelWidth / UiElement::kReferenceWidth, s.pixelHeight / UiElement::kReferenceHeight);
        s.halfExtents = {s.pixelWidth * 0.5f / s.scale, s.pixelHeight * 0.5f / s.scale};
        return s;
    }
    Vec2 ToPixels(Vec2 reference) const {
        return {pixelWidth * 0.5f + reference.x * scale, pixelHeight * 0.5f - reference.y * scale};
    }
    Vec2 ToReference(Vec2 pixel) const {
        return {(pixel.x - pixelWidth * 0.5f) / scale, (pixelHeight * 0.5f - pixel.y) / scale};
    }
};

}  // namespace engine
