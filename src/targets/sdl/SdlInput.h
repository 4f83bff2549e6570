#pragma once
// Turns SDL's touch, mouse, keyboard, text and game-controller events into
// the control layer's events, with window positions mapped onto the
// reference screen the same way the controls are drawn.
#include <map>

#include <SDL.h>

#include "engine/input/InputRouter.h"
#include "engine/render/UiScreen.h"

namespace targets {

class SdlInput {
public:
    // Positions are taken relative to `window`'s size; without a window
    // (tests) the size is 1280 x 720 until SetWindowSize.
    explicit SdlInput(engine::InputRouter& router, SDL_Window* window = nullptr);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Passes one event on; false for an event that is not input.
    bool Handle(const SDL_Event& event);
    void SetWindowSize(int width, int height);

private:
    engine::Vec2 ToReference(float x, float y) const;
    bool HandleWindow(const SDL_WindowEvent& e);
    bool HandleKey(const SDL_KeyboardEvent& e);
    void PadAdded(int deviceIndex);
    void PadRemoved(SDL_JoystickID id);

    engine::InputRouter& router_;
    engine::UiScreen screen_ = engine::UiScreen::ForWindow(1280, 720);
    bool padsStarted_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace targets
