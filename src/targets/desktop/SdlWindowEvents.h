#pragma once
// What the program itself does about an SDL event, beside handing it to the
// controls: quit, pause while in the background, fullscreen, debug view.
#include <SDL.h>

namespace engine {

struct WindowEvent {
    enum class Action {
        None,
        Quit,
        Pause,             // focus lost or sent to the background: save, stop the frames
        Resume,            // back in front
        SaveAndQuit,       // the system ends the app
        ToggleFullscreen,  // F11, Alt+Enter
        ToggleDebugView,   // F3
    };
    Action action = Action::None;
    // False for the program's own keys, so that Alt+Enter never types a
    // line break into a text field.
    bool forwardToInput = true;
};

WindowEvent ReadWindowEvent(const SDL_Event& e);

}  // namespace engine
