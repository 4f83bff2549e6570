#pragma once
// Keyboard and gamepad focus over the on-screen buttons: the arrows or the
// D-pad move it to the nearest button in that direction, by the buttons'
// rectangles on the reference screen, and a confirm presses it.
//
// Only buttons a press could reach take the focus: shown, interactable,
// bound to an operation, drawn on the screen rather than in the world, and
// not under a full-screen shield (an unbound button covering the whole
// screen, which is how an overlay keeps presses from the controls beneath).
//
// The focus shows from the first move until a finger or the mouse takes
// over. When the focused button goes away (its screen closed, or covered by
// an overlay) the focus goes back to the button it was on before, if that
// one can be reached again, else to the first button of what is shown now:
// of the topmost layer, top row first, left to right.
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Button;
class Engine;

class ButtonFocus {
public:
    enum class Direction { Up, Down, Left, Right };

    // Half the window's size in reference units (UiScreen::halfExtents).
    void SetScreenHalfExtents(Vec2 halfExtents) { halfExtents_ = halfExtents; }
    Vec2 screenHalfExtents() const { return halfExtents_; }

    // The first move shows the focus where it is, or on the first button.
    void Move(const Engine& engine, Direction direction);
    // Shows the focus without moving it.
    void Show() { shown_ = true; }
    // A finger or the mouse took over: no focus is drawn until the next move.
    void Hide() { shown_ = false; }
    bool shown() const { return shown_; }
    void Focus(Button* button);

    // The focused button while the focus shows: the one moved to if a press
    // can still reach it, else the one before or the first reachable one;
    // null when hidden or when no button can be reached.
    Button* Current(const Engine& engine);

    // Every button a press can reach, top row first, left to right.
    std::vector<Button*> Reachable(const Engine& engine) const;
    // The topmost reachable button under a point of the reference screen.
    Button* At(const Engine& engine, Vec2 point) const;
    // The first reachable button bound to one of the operations, trying the
    // names in their order.
    Button* BoundTo(const Engine& engine, std::initializer_list<std::string_view> operations) const;

private:
    Button* Nearest(const std::vector<Button*>& among, const Button& from, Direction direction) const;

    // How many buttons left behind are remembered, latest last.
    static constexpr size_t kRemembered = 8;

    Ref<Button> focused_;
    std::vector<Ref<Button>> leftBehind_;
    bool shown_ = false;
    Vec2 halfExtents_{640, 360};
};

}  // namespace engine
