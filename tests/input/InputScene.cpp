/*
 * Builds the scene once per test and turns pixel coordinates and key codes into zeroed SDL events
 * that carry just the fields a test needs. Each helper hands its event straight to SdlInput,
 * bypassing SDL's queue, and the tests then run a frame before checking sticks, buttons or text.
 */
#include "input/InputScene.h"

#include <cstdlib>
#include <cstring>

namespace input_test {

void InputScene::SetUpTestSuite() {
    // The final 0 keeps a driver already set in the environment; both must be set before SDL_Init
    // reads them.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
}

void InputScene::SetUp() {
    // Registration and the Presses object come before MakeButton, which dereferences both to bind
    // its click.
    registry.Add<Presses>("Presses");
    presses = &engine.CreateObject("Director").Add<Presses>();
    // Offsets start at the anchored corner, y up: {200, 200} from the bottom left is pixel (200,
    // 520).
    left = &MakeStick("JoyStick1", {-1, -1}, {200, 200});
    right = &MakeStick("JoyStick2", {1, -1}, {-200, 200});
    button = &MakeButton("Restart", {0, -60}, 1);
    SceneObject& box = engine.CreateObject("Message");
    box.SetPosition({0, 60, 0});
    field = &box.Add<TextField>();
    field->size = {400, 120};
    router.Install(engine);
    // Captures this, not the value, so a test can move or reset playerOnScreen later.
    router.SetPlayerScreenPosition([this] { return playerOnScreen; });
    sdl = std::make_unique<targets::SdlInput>(router);
}

Joystick& InputScene::MakeStick(const char* tag, Vec2 anchor, Vec2 position) {
    SceneObject& o = engine.CreateObject(tag);
    o.SetTag(tag);
    o.SetPosition({position, 0});
    auto& stick = o.Add<Joystick>();
    stick.anchor = anchor;
    stick.size = {260, 260};
    stick.radius = 100;
    return stick;
}

// A button anchored to the top edge, calling Presses::Hit(argument).
Button& InputScene::MakeButton(const char* name, Vec2 position, int argument, int order) {
    SceneObject& o = engine.CreateObject(name);
    o.SetPosition({position, 0});
    auto& b = o.Add<Button>();
    b.anchor = {0, 1};
    b.size = {200, 80};
    b.order = order;
    b.onClick = {presses->RefTo(presses), registry.Find("Presses")->FindOperation("Hit"), argument};
    return b;
}

void InputScene::Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // SDL gives finger positions as fractions of the window: pixel 640 becomes 0.5.
    e.tfinger.x = x / 1280;
    e.tfinger.y = y / 720;
    Send(e);
}

void InputScene::MouseMove(float x, float y, Uint32 which) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    // Mouse events hold whole pixels, so fractions are dropped.
    e.motion.x = int(x);
    e.motion.y = int(y);
    Send(e);
}

void InputScene::MouseButton(Uint32 type, float x, float y, Uint32 which) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(x);
    e.button.y = int(y);
    Send(e);
}

void InputScene::Key(Uint32 type, SDL_Scancode code, bool repeat) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    Send(e);
}

void InputScene::Axis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = Uint8(axis);
    e.caxis.value = value;
    Send(e);
}

void InputScene::Type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copying one byte less than the buffer leaves the zeroed last byte as terminator; longer text
    // is cut.
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    Send(e);
}

}  // namespace input_test
