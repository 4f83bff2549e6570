#pragma once
// An arena-like screen for the input tests: the two joysticks in the bottom
// corners, a button at the top centre and a text field, fed by SDL events
// built by hand and pushed through SdlInput on a 1280 x 720 window, where
// one reference unit is one pixel.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include <SDL.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextField.h"
#include "targets/sdl/SdlInput.h"

namespace input_test {

using namespace engine;

struct Presses : Behaviour {
    std::vector<int> calls;
    void Hit(int which) { calls.push_back(which); }
    static void Declare(Declaration<Presses>& d) { d.Operation("Hit", &Presses::Hit); }
};

// Pixel positions of the controls' centres on the 1280 x 720 window.
inline constexpr float kLeftX = 200, kRightX = 1080, kSticksY = 520;
inline constexpr float kButtonX = 640, kButtonY = 60;
inline constexpr float kFieldX = 640, kFieldY = 300;

class InputScene : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override { sdl.reset(); }

    Joystick& MakeStick(const char* tag, Vec2 anchor, Vec2 position);
    Button& MakeButton(const char* name, Vec2 position, int argument, int order = 0);

    void Send(const SDL_Event& e) { sdl->Handle(e); }
    void Frame() { engine.RunFrame(1.0 / 60); }
    void Finger(Uint32 type, SDL_FingerID id, float x, float y);
    void MouseMove(float x, float y, Uint32 which = 0);
    void MouseButton(Uint32 type, float x, float y, Uint32 which = 0);
    void Key(Uint32 type, SDL_Scancode code, bool repeat = false);
    void Axis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value);
    void Type(const char* text);

    ComponentRegistry registry;
    Engine engine;
    InputRouter router;
    std::unique_ptr<targets::SdlInput> sdl;
    Joystick* left = nullptr;
    Joystick* right = nullptr;
    Presses* presses = nullptr;
    Button* button = nullptr;
    TextField* field = nullptr;
    std::optional<Vec2> playerOnScreen = Vec2{0, 0};
};

// Whether the player would fire: one axis beyond half-way.
inline bool Fires(Vec2 v) {
    return std::abs(v.x) > 0.5f || std::abs(v.y) > 0.5f;
}

}  // namespace input_test
