/*
 * Joins the SDL window, renderer, sound device and input into one window for the program. Opening
 * goes in a fixed order: the window first, then pictures, font and renderer, and sound last. While
 * running, WaitEvent or PollEvent keeps the raw SDL event in last_ and gives the caller a
 * translated one; ForwardToControls then hands that same last_ to the input, so it has to be
 * called before the next event is fetched. Draw sets up the renderer and draws a frame, and
 * Present shows it.
 */
#include "targets/sdl/SdlTargetWindow.h"

#include "engine/core/Engine.h"
#include "targets/sdl/SdlWindowEvents.h"

namespace targets {

namespace {

// Keys are matched by scancode, the place on the keyboard, so the layout in use makes no
// difference. Repeats pass for the arrows but not for Confirm and Back, so holding Enter cannot
// confirm one menu after another. Releases give None.
targets::MenuKey MenuKeyOf(const SDL_Event& e) {
    using targets::MenuKey;
    if (e.type == SDL_KEYDOWN) {
        bool repeat = e.key.repeat != 0;  // a held arrow keeps moving
        switch (e.key.keysym.scancode) {
            case SDL_SCANCODE_UP: return MenuKey::Up;
            case SDL_SCANCODE_DOWN: return MenuKey::Down;
            case SDL_SCANCODE_LEFT: return MenuKey::Left;
            case SDL_SCANCODE_RIGHT: return MenuKey::Right;
            case SDL_SCANCODE_RETURN:
            case SDL_SCANCODE_KP_ENTER: return repeat ? MenuKey::None : MenuKey::Confirm;
            case SDL_SCANCODE_ESCAPE: return repeat ? MenuKey::None : MenuKey::Back;
            default: return MenuKey::None;
        }
    }
    if (e.type == SDL_CONTROLLERBUTTONDOWN) {
        switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: return MenuKey::Up;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return MenuKey::Down;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return MenuKey::Left;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return MenuKey::Right;
            case SDL_CONTROLLER_BUTTON_A: return MenuKey::Confirm;
            case SDL_CONTROLLER_BUTTON_B: return MenuKey::Back;
            case SDL_CONTROLLER_BUTTON_START: return MenuKey::Start;
            default: return MenuKey::None;
        }
    }
    return MenuKey::None;
}

}  // namespace

// One event can fill several fields: pressing Return sets both menuKey and pressDown, and the
// window action is worked out separately from either. The pointer stays unset except for the left
// mouse button and fingers.
targets::Event TranslateEvent(const SDL_Event& e, const engine::UiScreen& screen) {
    targets::Event out;
    WindowEvent what = ReadWindowEvent(e);
    out.action = what.action;
    out.forwardToInput = what.forwardToInput;
    out.menuKey = MenuKeyOf(e);
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as mouse events; the finger events carry them.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                out.pointer = std::pair{engine::Vec2{float(e.button.x), float(e.button.y)},
                                        e.type == SDL_MOUSEBUTTONDOWN};
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            // SDL gives finger positions as fractions of the window, while mouse positions are
            // already in window units. With a pixelWidth of 1280, a finger at x 0.25 lands at 320.
            out.pointer = std::pair{engine::Vec2{e.tfinger.x * screen.pixelWidth, e.tfinger.y * screen.pixelHeight},
                                    e.type == SDL_FINGERDOWN};
            break;
        default: break;
    }
    // Wider than pointer: any mouse button counts, and so does a repeated key.
    out.pressDown = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN ||
                    e.type == SDL_TEXTINPUT || e.type == SDL_CONTROLLERBUTTONDOWN;
    out.deviceChange = e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED;
    return out;
}

std::unique_ptr<SdlTargetWindow> SdlTargetWindow::Open(const std::string& title, const std::string& assets,
                                                       engine::Engine& engine, engine::InputRouter& router, int width,
                                                       int height, Uint32 windowFlags) {
    // Each side falls back by itself: 800 by 0 opens as 800 by 720.
    auto window = std::make_unique<SdlWindow>(title, width > 0 ? width : 1280, height > 0 ? height : 720, windowFlags);
    if (!window->ok()) return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<SdlTargetWindow> out(new SdlTargetWindow(std::move(window), assets, router));
    if (auto device = SdlAudio::Open(assets + "/sounds")) {
        // The pointer is taken before the move gives the device to the engine. With no device
        // audio_ stays null and the window still opens, silent.
        out->audio_ = device.get();
        engine.SetAudioOutput(std::move(device));
    }
    return out;
}

// window_ is declared before input_, so it is already set when input_ asks for the SDL window;
// swapping the two members would break this.
SdlTargetWindow::SdlTargetWindow(std::unique_ptr<SdlWindow> window, const std::string& assets,
                                 engine::InputRouter& router)
    : window_(std::move(window)), input_(router, window_->window()) {
    pictures_.LoadDirectory(assets + "/pictures");
    font_.LoadFile(assets + "/fonts/pixel.txt");
    renderer_ = std::make_unique<SdlRenderer>(window_->renderer(), pictures_, font_);
}

void SdlTargetWindow::Present() {
    // The picture goes out first, so making a clip cannot hold back the frame just drawn.
    window_->Present();
    // A sound made after each frame but the first, which takes the loading
    // screen's place and so waits on nothing.
    if (audio_ && shownOnce_) audio_->SynthesizeNextClip();
    shownOnce_ = true;
}

// Measured in window units, the same as mouse positions. OutputSize counts the renderer's pixels,
// which can be more on a high-DPI display.
engine::UiScreen SdlTargetWindow::Screen() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->window(), &w, &h);
    return engine::UiScreen::ForWindow(w, h);
}

std::pair<int, int> SdlTargetWindow::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(window_->renderer(), &w, &h);
    return {w, h};
}

// False on a timeout or an error, with `out` left as it was.
bool SdlTargetWindow::WaitEvent(int milliseconds, targets::Event& out) {
    if (!SDL_WaitEventTimeout(&last_, milliseconds)) return false;
    out = TranslateEvent(last_, Screen());
    return true;
}

bool SdlTargetWindow::PollEvent(targets::Event& out) {
    if (!SDL_PollEvent(&last_)) return false;
    // The size is read again for each event, so a touch that follows a resize is scaled to the new
    // window.
    out = TranslateEvent(last_, Screen());
    return true;
}

void SdlTargetWindow::SetVolumes(double master, double effects) {
    // Without a device the volumes are dropped, not kept for later.
    if (!audio_) return;
    audio_->SetMasterVolume(float(master));
    audio_->SetEffectsVolume(float(effects));
}

void SdlTargetWindow::SetNotice(std::string notice) {
    renderer_->SetNotice(std::move(notice));
}

void SdlTargetWindow::Draw(const engine::Engine& engine, const engine::Button* focused, float frameRate) {
    // The controls follow the size the window really has, whichever way it
    // got it (a resize, fullscreen and back, a display's limits).
    engine::UiScreen screen = Screen();
    input_.SetWindowSize(screen.pixelWidth, screen.pixelHeight);
    // Draw takes only the engine, so the focus and frame rate have to reach the renderer before
    // it.
    renderer_->SetFocusedButton(focused);
    renderer_->SetFrameRate(frameRate);
    renderer_->Draw(engine);
}

}  // namespace targets
