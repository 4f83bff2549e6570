// The program's own keys and the background events: what each does, and that
// they do not reach the controls where they would type or steer.
#include <gtest/gtest.h>

#include "targets/sdl/SdlWindowEvents.h"

using namespace engine;
using Action = targets::WindowEvent::Action;

namespace {

// The event starts zeroed, so whatever is not set here, such as the scancode and window id, reads
// as 0. The defaults describe a first press with no modifier held; repeat = 1 stands for the
// further key-downs SDL sends while a key stays down.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// Window events share one SDL type and differ only in the event byte inside, so both must be set
// for a row to mean focus or size.
SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// For events told apart by type alone; a touch built this way has its position and finger id at 0.
SDL_Event Plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

}  // namespace

TEST(WindowEvents, EachEventDoesItsOneThing) {
    struct Case {
        const char* name;
        SDL_Event event;
        Action action;
        // Independent of the action: losing focus pauses and is still forwarded, while releasing
        // Alt+Enter does nothing and is still held back, so the controls get neither half of that
        // key press.
        bool forward;
    } cases[] = {
        {"closing the window", Plain(SDL_QUIT), Action::Quit, false},
        {"the system ending the app", Plain(SDL_APP_TERMINATING), Action::SaveAndQuit, false},
        {"going to the background", Plain(SDL_APP_WILLENTERBACKGROUND), Action::Pause, false},
        {"back in front", Plain(SDL_APP_DIDENTERFOREGROUND), Action::Resume, false},
        {"focus lost: the controls release held keys", Window(SDL_WINDOWEVENT_FOCUS_LOST), Action::Pause, true},
        {"focus back", Window(SDL_WINDOWEVENT_FOCUS_GAINED), Action::Resume, true},
        {"a resize is the controls' business", Window(SDL_WINDOWEVENT_SIZE_CHANGED), Action::None, true},
        {"F11", Key(SDL_KEYDOWN, SDLK_F11), Action::ToggleFullscreen, false},
        {"Alt+Enter", Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), Action::ToggleFullscreen, false},
        {"Alt+Enter on the keypad", Key(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT), Action::ToggleFullscreen, false},
        {"Alt+Enter released", Key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT), Action::None, false},
        {"F11 held: no flicker", Key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, 1), Action::None, false},
        {"F3", Key(SDL_KEYDOWN, SDLK_F3), Action::ToggleDebugView, false},
        {"Enter alone sends a message", Key(SDL_KEYDOWN, SDLK_RETURN), Action::None, true},
        {"W jumps", Key(SDL_KEYDOWN, SDLK_w), Action::None, true},
        {"a touch", Plain(SDL_FINGERDOWN), Action::None, true},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // name tells which row failed.
    for (const auto& c : cases) {
        targets::WindowEvent w = targets::ReadWindowEvent(c.event);
        EXPECT_EQ(w.action, c.action) << c.name;
        EXPECT_EQ(w.forwardToInput, c.forward) << c.name;
    }
}
