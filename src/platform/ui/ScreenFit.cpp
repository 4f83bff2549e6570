/*
 * Converts between window pixels (y down from the top-left corner) and centred reference units (y
 * up), using one scale fixed at construction.
 */
#include "platform/ui/ScreenFit.h"

#include <algorithm>

#include "platform/ui/UiElement.h"

namespace engine {

// The smaller ratio lets both axes fit: 1920 x 720 gives min(1.5, 1) = 1, so HalfExtents is 960 x
// 360.
ScreenFit::ScreenFit(float windowWidth, float windowHeight)
    : width_(std::max(windowWidth, 1.0f)),
      height_(std::max(windowHeight, 1.0f)),
      scale_(std::min(width_ / UiElement::kReferenceWidth, height_ / UiElement::kReferenceHeight)) {}

Vec2 ScreenFit::HalfExtents() const { return {width_ * 0.5f / scale_, height_ * 0.5f / scale_}; }

Vec2 ScreenFit::ToReference(Vec2 pixel) const {
    return {(pixel.x - width_ * 0.5f) / scale_, (height_ * 0.5f - pixel.y) / scale_};
}

Vec2 ScreenFit::ToPixels(Vec2 reference) const {
    return {width_ * 0.5f + reference.x * scale_, height_ * 0.5f - reference.y * scale_};
}

}  // namespace engine
