#pragma once
// Base of the on-screen controls. Controls are laid out on a reference screen
// of 1280 x 720 units with the origin at its centre and y up: a control's
// centre is its anchor (in -1..1 of the screen's half extents, so that
// controls can hug an edge of any window shape) plus its object's position.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/WorldLimits.h"

namespace engine {

class UiElement : public Component {
public:
    static constexpr float kReferenceWidth = 1280;
    static constexpr float kReferenceHeight = 720;
    Vec2 size{200, 60};
    Vec2 anchor{0, 0};
    int order = 0;  // higher draws on top, among controls
    // The point of the box (0..1 from its left and bottom) that stays put
    // when the object's scale shrinks or grows it: (0, 0.5) is a bar that
    // empties toward its left end. At scale 1 the box is centred as ever.
    Vec2 pivot{0.5f, 0.5f};
    // Drawn in the world instead of on the screen (a coin's value): centred
    // on its object, the anchor unused, its units world units times its
    // object's scale (a scale of 0.01 makes 100 units one world unit).
    bool worldSpace = false;
    // Centre on a screen of the given size in reference units.
    virtual Vec2 CenterOn(Vec2 screenHalfExtents) const;
    bool Contains(Vec2 point, Vec2 screenHalfExtents) const;

protected:
    template <class T>
    static void DeclareElement(Declaration<T>& d) {
        d.Field("size", &T::size).Size(limits::kLargestElement);
        d.Field("anchor", &T::anchor).Within(-1, 1);
        d.Field("order", &T::order);
        d.Field("pivot", &T::pivot).Within(0, 1);
        d.Field("worldSpace", &T::worldSpace);
    }
};

}  // namespace engine
