/*
 * Translates SDL events into calls on an InputRouter. Handle sorts each event by type; positions
 * go through ToReference, keys and pad axes through small lookups that drop what they do not map.
 * Positions are scaled by the size kept in screen_, so a resize must reach Handle or SetWindowSize
 * for touches and clicks to land right. Opened pads sit in pads_ under their instance id until
 * they are unplugged or the object goes.
 */
#include "targets/sdl/SdlInput.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace targets {

namespace {

// Scancodes name a key's place, not its letter, so W, A, S and D stay in the same spots on any
// keyboard layout. Both Enter keys give the same InputKey.
std::optional<engine::InputKey> KeyOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_A: return engine::InputKey::A;
        case SDL_SCANCODE_D: return engine::InputKey::D;
        case SDL_SCANCODE_W: return engine::InputKey::W;
        case SDL_SCANCODE_S: return engine::InputKey::S;
        case SDL_SCANCODE_LEFT: return engine::InputKey::Left;
        case SDL_SCANCODE_RIGHT: return engine::InputKey::Right;
        case SDL_SCANCODE_UP: return engine::InputKey::Up;
        case SDL_SCANCODE_DOWN: return engine::InputKey::Down;
        case SDL_SCANCODE_BACKSPACE: return engine::InputKey::Backspace;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return engine::InputKey::Enter;
        default: return std::nullopt;
    }
}

std::optional<engine::PadAxis> AxisOf(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return engine::PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return engine::PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return engine::PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return engine::PadAxis::RightY;
        default: return std::nullopt;  // the triggers are not used
    }
}

}  // namespace

SdlInput::SdlInput(engine::InputRouter& router, SDL_Window* window) : router_(router) {
    if (window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        SetWindowSize(w, h);
    }
    // The other inputs work without gamepads, so a failure is only logged. Pads already plugged in
    // need no search here: SDL queues an added event for each.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        padsStarted_ = true;
    else
        engine::Log::Write(std::string("No gamepads: ") + SDL_GetError());
    // Typing is on only while a text field has the focus (on phones this
    // shows and hides the on-screen keyboard).
    SDL_StopTextInput();
    router_.SetTextFocusListener([](bool focused) {
        if (focused)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    });
}

// The listener goes first, so the router, which is not owned here and may live on, stops switching
// SDL's text input. Pads must be closed before their subsystem quits.
SdlInput::~SdlInput() {
    router_.SetTextFocusListener({});
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInput::SetWindowSize(int width, int height) {
    screen_ = engine::UiScreen::ForWindow(width, height);
    router_.SetScreenHalfExtents(screen_.halfExtents);
}

engine::Vec2 SdlInput::ToReference(float x, float y) const {
    return screen_.ToReference({x, y});
}

// True means the event was of an input kind, even if nothing was passed on, as for a right click
// or a trigger.
bool SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        // In a window 1280 pixels wide an x of 0.5 becomes pixel 640 before it is mapped to the
        // reference screen. The finger's id keeps several touches apart.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            engine::Vec2 at = ToReference(e.tfinger.x * screen_.pixelWidth, e.tfinger.y * screen_.pixelHeight);
            if (e.type == SDL_FINGERDOWN)
                router_.FingerDown(e.tfinger.fingerId, at);
            else if (e.type == SDL_FINGERMOTION)
                router_.FingerMove(e.tfinger.fingerId, at);
            else
                router_.FingerUp(e.tfinger.fingerId, at);
            return true;
        }
        case SDL_MOUSEMOTION:
            // Touches also arrive as mouse events; the finger events carry them.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            router_.MouseMove(ToReference(float(e.motion.x), float(e.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            engine::Vec2 at = ToReference(float(e.button.x), float(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN)
                router_.MouseDown(at);
            else
                router_.MouseUp(at);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: return HandleKey(e.key);
        case SDL_TEXTINPUT: router_.TypeText(e.text.text); return true;
        // `which` is a device index when a pad is added but an instance id when it is removed,
        // hence the different parameter types.
        case SDL_CONTROLLERDEVICEADDED: PadAdded(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: PadRemoved(e.cdevice.which); return true;
        case SDL_CONTROLLERAXISMOTION: {
            std::optional<engine::PadAxis> axis = AxisOf(e.caxis.axis);
            if (!axis) return true;
            // The raw range is -32768 to 32767, so the lowest value divides to just below -1 and
            // is clamped. A stick pushed fully up reads -32768, becomes -1 and is turned to 1
            // below.
            float v = std::clamp(e.caxis.value / 32767.0f, -1.0f, 1.0f);
            // The pad's y grows downward; the sticks' y grows upward.
            if (*axis == engine::PadAxis::LeftY || *axis == engine::PadAxis::RightY) v = -v;
            router_.PadAxisMoved(e.caxis.which, *axis, v);
            return true;
        }
        case SDL_WINDOWEVENT: return HandleWindow(e.window);
        default: return false;
    }
}

bool SdlInput::HandleWindow(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: SetWindowSize(e.data1, e.data2); return true;
        case SDL_WINDOWEVENT_LEAVE: router_.MouseLeft(); return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: router_.FocusLost(); return true;
        default: return false;
    }
}

bool SdlInput::HandleKey(const SDL_KeyboardEvent& e) {
    std::optional<engine::InputKey> key = KeyOf(e.keysym.scancode);
    // Text for a field comes as SDL_TEXTINPUT, so keys without a mapping can be dropped here.
    if (!key) return true;
    if (e.type == SDL_KEYUP) {
        router_.KeyUp(*key);
    } else if (!e.repeat || *key == engine::InputKey::Backspace) {  // a held Backspace keeps erasing
        router_.KeyDown(*key);
    }
    return true;
}

void SdlInput::PadAdded(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        engine::Log::Write(std::string("Gamepad could not be opened: ") + SDL_GetError());
        return;
    }
    // Axis and removal events carry the instance id, which stays with the pad while it is
    // connected; the device index can shift as pads come and go.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {  // already open: drop the extra reference
        SDL_GameControllerClose(pad);
        return;
    }
    pads_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    engine::Log::Write(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
}

// The router is told even when the pad was never opened here; only an opened one is closed and
// erased.
void SdlInput::PadRemoved(SDL_JoystickID id) {
    router_.PadRemoved(id);
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    engine::Log::Write("Gamepad disconnected.");
}

}  // namespace targets
