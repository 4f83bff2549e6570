#pragma once
// An on-screen joystick: horizontal and vertical values in -1..1, 0 when
// released. Touch, mouse, keyboard and gamepad input all feed it.
#include <optional>

#include "engine/ui/UiElement.h"

namespace engine {

class Joystick final : public UiElement {
public:
    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    Vec2 value() const { return value_; }
    // Clamped to the unit circle.
    void SetValue(Vec2 v);
    float radius = 110;  // reference units the knob travels
    float opacity = 1;   // 0 invisible .. 1 opaque, a player's setting
    // A player's setting: the stick centres where a thumb lands in its half
    // of the screen, and goes back to its place when the thumb lifts.
    bool floating = false;

    // Where a thumb put the stick down, in reference units; Release() puts
    // it back where the scene and the anchor place it.
    void HoldAt(Vec2 centre) { heldAt_ = centre; }
    void Release() { heldAt_.reset(); }
    bool held() const { return heldAt_.has_value(); }
    Vec2 CenterOn(Vec2 screenHalfExtents) const override;

    // How much of it shows, 0 to 1, beside its opacity: the sticks are for
    // fingers and fade away while the mouse, keys or a gamepad are in use
    // (InputRouter). Drawing only: the game never reads it.
    float shown = 1;
    static void Declare(Declaration<Joystick>& d);

private:
    Vec2 value_{};
    std::optional<Vec2> heldAt_;
};

}  // namespace engine
