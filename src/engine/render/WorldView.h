#pragma once
// What the camera shows on a window: `halfHeight` world units above and below
// the camera's position fill the height of the view's rectangle, and its
// width follows that rectangle's shape. The rectangle is the whole window
// unless the window is narrower or wider than the camera allows: then the
// view keeps the allowed shape, centred, with bars beside it. Pixels have the
// origin at the window's top left and y down.
#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

struct WorldView {
    Vec2 center{};
    float halfHeight = 5;
    // The view's rectangle in window pixels.
    float left = 0;
    float top = 0;
    float pixelWidth = 1280;
    float pixelHeight = 720;

    // The view for a window of the given size: the whole window when its
    // shape (width / height) lies between the two aspects, else the largest
    // rectangle of the nearest allowed shape, centred on whole pixels.
    static WorldView Fit(Vec2 center, float halfHeight, int windowWidth, int windowHeight, float narrowestAspect = 0,
                         float widestAspect = 0) {
        WorldView v;
        v.center = center;
        v.halfHeight = halfHeight;
        float w = float(std::max(windowWidth, 1)), h = float(std::max(windowHeight, 1));
        v.pixelWidth = w;
        v.pixelHeight = h;
        if (narrowestAspect > 0 && w / h < narrowestAspect) v.pixelHeight = std::round(w / narrowestAspect);
        if (widestAspect > 0 && w / h > widestAspect) v.pixelWidth = std::round(h * widestAspect);
        v.left = std::floor((w - v.pixelWidth) * 0.5f);
        v.top = std::floor((h - v.pixelHeight) * 0.5f);
        return v;
    }

    bool Letterboxed(int windowWidth, int windowHeight) const {
        return pixelWidth < float(windowWidth) || pixelHeight < float(windowHeight);
    }
    float PixelsPerUnit() const { return pixelHeight / (2 * std::max(halfHeight, 1e-3f)); }
    float HalfWidth() const { return pixelWidth / (2 * PixelsPerUnit()); }
    Vec2 ToPixels(Vec2 world) const {
        float ppu = PixelsPerUnit();
        return {left + pixelWidth * 0.5f + (world.x - center.x) * ppu,
                top + pixelHeight * 0.5f - (world.y - center.y) * ppu};
    }
    Vec2 ToWorld(Vec2 pixel) const {
        float ppu = PixelsPerUnit();
        return {center.x + (pixel.x - left - pixelWidth * 0.5f) / ppu,
                center.y - (pixel.y - top - pixelHeight * 0.5f) / ppu};
    }
    // Whether a box of the given half size about `at` reaches into the view.
    bool Sees(Vec2 at, Vec2 halfSize) const {
        return std::abs(at.x - center.x) <= HalfWidth() + halfSize.x &&
               std::abs(at.y - center.y) <= halfHeight + halfSize.y;
    }
};

}  // namespace engine
