#pragma once
// The screens' buttons without a mouse, and the pause: the keys and the
// gamepad move the focus and press the focused button while a screen with
// buttons covers the play (the menu, the revive and results screens, the
// pause overlay, an advert); in an arena Escape, B and start pause and
// resume, under an advert Escape and B close it, and on the results they go
// to the main menu.
//
// A press goes through the controls as a tap on the button's centre, in the
// next frame's input, as a finger's would; while the game is paused no frame
// runs, so it goes straight to the overlay's button.
#include "engine/core/Engine.h"
#include "engine/input/ButtonFocus.h"
#include "engine/input/InputRouter.h"
#include "engine/render/UiScreen.h"
#include "engine/ui/Button.h"
#include "screens/PauseMenuGate.h"
#include "targets/Target.h"

namespace app {

class MenuInput {
public:
    static constexpr engine::InputRouter::PointerId kFocusFinger = engine::InputRouter::kMouse + 1;

    // `router` is null when the autopilot or a replay plays: the keys then
    // only pause, work the overlay, and quit from the menu.
    MenuInput(engine::Engine& engine, screens::PauseMenuGate& gate, engine::InputRouter* router)
        : engine_(engine), gate_(gate), router_(router) {}

    // True when the key was taken; a key not taken goes on to the controls
    // (the arrows aim in an arena).
    bool Key(targets::MenuKey key);

    // A finger or the mouse: the focus hides; while paused the press is
    // the overlay's.
    void PointerDown(engine::Vec2 at);
    void PointerUp(engine::Vec2 at);
    // Paused, or held under an advert: a press goes straight to the button
    // on top, also while the autopilot or a replay plays.
    bool Direct() const { return gate_.paused() || engine_.held(); }

    void SetScreen(const engine::UiScreen& screen) { focus_.SetScreenHalfExtents(screen.halfExtents); }
    // The button to outline, if any.
    const engine::Button* Focused() { return Navigating() ? focus_.Current(engine_) : nullptr; }
    bool quit() const { return quit_; }

private:
    bool Navigating() const;
    // The results screen shows: the round has ended.
    bool RoundOver() const;
    bool Move(engine::ButtonFocus::Direction d);
    void Pause();
    void Press(engine::Button& b);

    engine::Engine& engine_;
    screens::PauseMenuGate& gate_;
    engine::InputRouter* router_;
    engine::ButtonFocus focus_;
    engine::Ref<engine::Button> pressing_;
    bool quit_ = false;
};

}  // namespace app
