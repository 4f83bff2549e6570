#pragma once
// Whether the game's frames run. A pause stops calling the engine's frame
// altogether (game time, physics, routines and spawning all stand still, the
// time scale untouched), while the window keeps drawing and the overlay's
// buttons, pressed directly, keep working. Resuming continues exactly where
// the game stopped.
#include "engine/core/Engine.h"

namespace screens {

class PauseMenu;

class PauseMenuGate {
public:
    explicit PauseMenuGate(engine::Engine& engine) : engine_(engine) {}

    // One turn of the loop: a game frame unless paused, then the pause
    // menu's requests are answered. True when a frame ran.
    bool Frame(double realFrameTime);
    // Escape or the start button: pauses with the overlay, or resumes from
    // it. Does nothing in a scene without a pause menu.
    void Toggle();
    // Focus lost or the app sent to the background: the store is saved and
    // the frames stop; in an arena the overlay shows and waits for the
    // player.
    void Suspend();
    // Back in front: the frames go on, unless the overlay waits.
    void Wake();
    // Answers a press that went straight to the overlay while paused.
    void AnswerRequests();

    bool paused() const { return paused_; }
    // Whether the scene has a pause menu (the arenas).
    bool CanPause() const { return Menu() != nullptr; }

private:
    PauseMenu* Menu() const;
    void Pause(PauseMenu& menu);
    void Resume(PauseMenu& menu);

    engine::Engine& engine_;
    bool paused_ = false;
};

}  // namespace screens
