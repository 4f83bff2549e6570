#pragma once
// The one control layer: touch, mouse, keyboard and gamepad events, in
// reference-screen coordinates, become the two on-screen joysticks' values,
// button presses and typing into the focused text field.
//
// Events are queued as they arrive and applied once per frame, as the
// engine's input hook, so a frame sees one fixed joystick state.
//  - A finger that goes down on a joystick owns it until it lifts: the value
//    is its offset from the stick's centre over the radius. The mouse never
//    takes a stick: a press on one aims and fires like a press anywhere.
//    A floating joystick is taken by a finger landing anywhere in its half
//    of the screen (the left or right of the centre) off the buttons, and
//    centres there until the finger lifts.
//  - The sticks show while fingers are in use and fade out over
//    kStickFadeSeconds once the mouse, keys or a gamepad are used instead.
//  - A press that goes down and comes up on the same button presses it (the
//    topmost interactable, active button under the point).
//  - Keys: A/D run, W up (jump), S down (slow motion) on the left stick; the
//    arrows on the right stick.
//  - The mouse aims the right stick from the player toward the cursor, short
//    of half-way (no firing) unless the left button is held.
//  - Gamepad sticks feed the joysticks through a dead zone.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/input/InputKey.h"

namespace engine {

class Button;
class Engine;
class Joystick;
class TextField;

class InputRouter {
public:
    using PointerId = int64_t;
    static constexpr PointerId kMouse = std::numeric_limits<int64_t>::min();
    static constexpr float kDeadZone = 0.25f;
    // Length of the mouse aim without the button: inside half-way on both axes.
    static constexpr float kAimWithoutFiring = 0.45f;
    static constexpr float kStickFadeSeconds = 0.3f;

    void FingerDown(PointerId finger, Vec2 at);
    void FingerMove(PointerId finger, Vec2 at);
    void FingerUp(PointerId finger, Vec2 at);
    void MouseMove(Vec2 at);
    void MouseDown(Vec2 at);  // the left button
    void MouseUp(Vec2 at);
    void MouseLeft();  // the cursor left the window
    void KeyDown(InputKey key);
    void KeyUp(InputKey key);
    void TypeText(std::string utf8);
    void PadAxisMoved(int pad, PadAxis axis, float value);
    void PadRemoved(int pad);
    // Keys and buttons held when the window lost the focus never report
    // their release.
    void FocusLost();

    // Half the window's size in reference units (UiScreen::halfExtents).
    void SetScreenHalfExtents(Vec2 halfExtents) { halfExtents_ = halfExtents; }
    // The player's position on the reference screen, when there is a player.
    void SetPlayerScreenPosition(std::function<std::optional<Vec2>()> f) { playerOnScreen_ = std::move(f); }
    // Told when a text field gains (true) or loses (false) the focus, to show
    // or hide the on-screen keyboard.
    void SetTextFocusListener(std::function<void(bool)> f) { focusListener_ = std::move(f); }

    void Install(Engine& engine);
    // Applies the queued events and writes the joysticks' values.
    void Sample(Engine& engine);

private:
    enum class Side { None = -1, Left = 0, Right = 1 };
    struct Event {
        enum Kind { Down, Move, Up, MouseMoved, MouseGone, KeyPress, KeyRelease, Text, Pad, PadGone, Blur } kind;
        PointerId pointer = 0;
        Vec2 at{};
        InputKey key{};
        int pad = 0;
        PadAxis axis{};
        float value = 0;
        std::string text;
    };
    struct Pointer {
        Vec2 at;
        Side stick = Side::None;
        Ref<Button> pressing;
        bool aiming = false;  // the mouse button held away from the controls
    };
    struct Stick {
        Joystick* joystick = nullptr;
        std::optional<PointerId> owner;
    };

    void Apply(Engine& engine, const Event& e);
    void PointerDown(Engine& engine, PointerId id, Vec2 at);
    void PointerUp(Engine& engine, PointerId id, Vec2 at, bool canPress = true);
    void Focus(TextField* field);
    void Type(const std::string& text);
    void Backspace();
    void Enter();
    Vec2 ValueOf(Side side) const;
    Vec2 KeyValue(Side side) const;
    Vec2 PadValue(Side side) const;
    Vec2 MouseAim() const;
    bool Held(InputKey key) const;

    void FadeSticks(float seconds);

    std::vector<Event> queue_;
    bool touching_ = true;  // fingers were the last controls used (the start: none yet)
    std::map<PointerId, Pointer> pointers_;
    Stick sticks_[2];
    std::vector<InputKey> keys_;
    std::map<int, Vec2> padSticks_[2];  // per side: pad -> raw stick
    Vec2 cursor_{};
    bool cursorInside_ = false;
    Ref<TextField> focused_;
    bool focusShown_ = false;
    Vec2 halfExtents_{640, 360};
    std::function<std::optional<Vec2>()> playerOnScreen_;
    std::function<void(bool)> focusListener_;
};

}  // namespace engine
