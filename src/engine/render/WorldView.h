#pragma once
// What the camera shows on a window: `halfHeight` world units above and below
// the camera's position fill the window's height, and the width follows the
// window's shape. Pixels have the origin at the top left and y down.
#include <algorithm>

#include "engine/core/Math.h"

namespace engine {

struct WorldView {
    Vec2 center{};
    float halfHeight = 5;
    int pixelWidth = 1280;
    int pixelHeight = 720;

    float PixelsPerUnit() const { return pixelHeight / (2 * std::max(halfHeight, 1e-3f)); }
    float HalfWidth() const { return pixelWidth / (2 * PixelsPerUnit()); }
    Vec2 ToPixels(Vec2 world) const {
        float ppu = PixelsPerUnit();
        return {pixelWidth * 0.5f + (world.x - center.x) * ppu,
                pixelHeight * 0.5f - (world.y - center.y) * ppu};
    }
    // Whether a box of the given half size about `at` reaches into the view.
    bool Sees(Vec2 at, Vec2 halfSize) const {
        return std::abs(at.x - center.x) <= HalfWidth() + halfSize.x &&
               std::abs(at.y - center.y) <= halfHeight + halfSize.y;
    }
};

}  // namespace engine
