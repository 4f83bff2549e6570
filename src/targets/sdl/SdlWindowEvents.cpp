/*
 * Sorts an SDL event into an action for the program and a flag saying whether the controls get it
 * too. It keeps no state, so each answer depends on that event alone. Events it does not know take
 * the defaults: no action, forwarded.
 */
#include "targets/sdl/SdlWindowEvents.h"

namespace targets {

WindowEvent ReadWindowEvent(const SDL_Event& e) {
    using Action = WindowEvent::Action;
    switch (e.type) {
        case SDL_QUIT: return {Action::Quit, false};
        case SDL_APP_TERMINATING: return {Action::SaveAndQuit, false};
        case SDL_APP_WILLENTERBACKGROUND: return {Action::Pause, false};
        case SDL_APP_DIDENTERFOREGROUND: return {Action::Resume, false};
        case SDL_WINDOWEVENT:
            // The controls hear of it too: keys held while the focus left
            // never report their release.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return {Action::Pause, true};
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) return {Action::Resume, true};
            return {};
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            SDL_Keycode key = e.key.keysym.sym;
            bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
            // Enter is the program's own only with Alt held; alone it goes to the controls.
            bool own = key == SDLK_F11 || key == SDLK_F3 || (enter && (e.key.keysym.mod & KMOD_ALT));
            if (!own) return {};
            // Held down, a key toggles once.
            if (e.type == SDL_KEYUP || e.key.repeat) return {Action::None, false};
            // Just F11 and Alt+Enter are left besides F3, and both switch fullscreen.
            return {key == SDLK_F3 ? Action::ToggleDebugView : Action::ToggleFullscreen, false};
        }
        default: return {};
    }
}

}  // namespace targets
