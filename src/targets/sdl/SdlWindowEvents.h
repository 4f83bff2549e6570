#pragma once
// What the program itself does about an SDL event, beside handing it to the
// controls: quit, pause while in the background, fullscreen, debug view.
#include <SDL.h>

#include "targets/Target.h"

namespace targets {

struct WindowEvent {
    using Action = targets::WindowAction;
    Action action = Action::None;
    // False for the program's own keys, so that Alt+Enter never types a
    // line break into a text field.
    bool forwardToInput = true;
};

WindowEvent ReadWindowEvent(const SDL_Event& e);

}  // namespace targets
