#pragma once
// Where the reference screen (1280 x 720 units, origin at the centre, y up)
// sits in a window: scaled uniformly until it fits, centred. The window shows
// at least the whole reference screen; a wider or taller window shows more,
// and controls anchored to an edge follow that edge. Input and drawing both
// map through this, so a touch lands on the control drawn under it.
#include "platform/engine/Math.h"

namespace engine {

class ScreenFit {
public:
    // A window of this many pixels (or points); an empty one counts as 1 x 1.
    ScreenFit(float windowWidth, float windowHeight);

    float scale() const { return scale_; }  // window pixels per reference unit
    // Half the window's size in reference units (at least 640 x 360).
    Vec2 HalfExtents() const;
    Vec2 ToReference(Vec2 pixel) const;
    Vec2 ToPixels(Vec2 reference) const;

private:
    float width_, height_, scale_;
};

}  // namespace engine
