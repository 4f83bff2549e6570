// A run in a window: measured frame times (the renderer waits for vsync),
// sound, every input device or the autopilot, the pause overlay, menus
// worked by keyboard and gamepad, and the player's settings applied as they
// change.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "app/App.h"
#include "world/ProgressStore.h"
#include "world/Settings.h"
#include "world/WorldContract.h"
#include "tools/Autopilot.h"
#include "screens/PauseMenuGate.h"
#include "engine/input/ButtonFocus.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Camera.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/UiScreen.h"
#include "engine/render/WorldView.h"
#include "targets/desktop/Screenshot.h"
#include "targets/desktop/SdlAudio.h"
#include "targets/desktop/SdlInput.h"
#include "targets/desktop/SdlRenderer.h"
#include "targets/desktop/SdlWindow.h"
#include "targets/desktop/SdlWindowEvents.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"

namespace app {

namespace {

using Settings = core::Settings;

// Where the player stands on the reference screen of the controls, for the
// mouse's aim.
std::optional<engine::Vec2> PlayerOnScreen(const engine::Engine& e, SDL_Renderer* renderer) {
    engine::SceneObject* player = e.FindWithTag(core::contract::tag::Player);
    engine::Camera* camera = e.MainCamera();
    if (!player || !camera) return std::nullopt;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    engine::WorldView view{camera->object().Position().xy(), camera->halfHeight, w, h};
    return engine::UiScreen::ForWindow(w, h).ToReference(view.ToPixels(player->Position().xy()));
}

engine::UiScreen ScreenOf(SDL_Window* window) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return engine::UiScreen::ForWindow(w, h);
}

class FrameClock {
public:
    // Seconds since the last call (1/60 on the first and after a pause).
    double Tick() {
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = last_ ? double(now - last_) / double(SDL_GetPerformanceFrequency()) : 1.0 / 60.0;
        last_ = now;
        return dt;
    }
    void Restart() { last_ = 0; }

private:
    Uint64 last_ = 0;
};

// Game frames shown per second, counted over half a second at a time.
class FrameRateMeter {
public:
    // After a pause the count starts again.
    void Restart() {
        since_ = 0;
        count_ = 0;
    }
    void Presented() {
        ++count_;
        Uint64 now = SDL_GetPerformanceCounter();
        if (!since_) since_ = now;
        double seconds = double(now - since_) / double(SDL_GetPerformanceFrequency());
        if (seconds < 0.5) return;
        rate_ = float(count_ / seconds);
        count_ = 0;
        since_ = now;
    }
    float rate() const { return rate_; }

private:
    Uint64 since_ = 0;
    int count_ = 0;
    float rate_ = 0;
};

// The settings the window and the sound were last given: a change made on
// the settings screen (or by the fullscreen key) reaches them before the
// next picture. Only changes are applied, so a fullscreen switch the
// display refuses is tried once, not every frame.
class SettingsFollower {
public:
    void Apply(engine::SdlWindow& window, engine::SdlAudio* audio) {
        double master = Settings::Get(Settings::Number::MasterVolume);
        double effects = Settings::Get(Settings::Number::EffectsVolume);
        bool fullscreen = Settings::Get(Settings::Flag::Fullscreen);
        if (audio && master != master_) audio->SetMasterVolume(float(master));
        if (audio && effects != effects_) audio->SetEffectsVolume(float(effects));
        if (fullscreen != fullscreen_ && window.fullscreen() != fullscreen) window.ToggleFullscreen();
        master_ = master;
        effects_ = effects;
        fullscreen_ = fullscreen;
    }

private:
    std::optional<double> master_, effects_;
    std::optional<bool> fullscreen_;
};

// What the keyboard and the gamepad ask of the screens.
enum class MenuKey { None, Up, Down, Left, Right, Confirm, Back, Start };

MenuKey MenuKeyOf(const SDL_Event& e) {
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

bool Typing(const engine::Engine& e) {
    for (engine::SceneObject* o : e.AllObjects())
        for (engine::TextField* f : o->GetAll<engine::TextField>())
            if (f->focused && f->IsActiveAndEnabled()) return true;
    return false;
}

// The screens' buttons without a mouse, and the pause: the keys and the
// gamepad move the focus and press the focused button while a screen with
// buttons covers the play (the menu, the revive and results screens, the
// pause overlay); in an arena Escape, B and start pause and resume.
//
// A press goes through the controls as a tap on the button's centre, in the
// next frame's input, as a finger's would; while the game is paused no frame
// runs, so it goes straight to the overlay's button.
class MenuInput {
public:
    static constexpr engine::InputRouter::PointerId kFocusFinger = engine::InputRouter::kMouse + 1;

    // `router` is null when the autopilot or a replay plays: the keys then
    // only pause, work the overlay, and quit from the menu.
    MenuInput(engine::Engine& engine, game::PauseMenuGate& gate, engine::InputRouter* router)
        : engine_(engine), gate_(gate), router_(router) {}

    // True when the key was taken; a key not taken goes on to the controls
    // (the arrows aim in an arena).
    bool Key(MenuKey key) {
        switch (key) {
            case MenuKey::None: return false;
            case MenuKey::Start: Pause(); return true;
            case MenuKey::Back:
                if (gate_.CanPause()) Pause();
                else if (!router_) quit_ = true;
                else if (engine::Button* back = focus_.BoundTo(engine_, {"Back", "Close"})) Press(*back);
                return true;
            case MenuKey::Confirm:
                if (!Navigating()) return false;
                if (engine::Button* b = focus_.shown() ? focus_.Current(engine_) : nullptr) Press(*b);
                else focus_.Show();
                return true;
            case MenuKey::Up: return Move(engine::ButtonFocus::Direction::Up);
            case MenuKey::Down: return Move(engine::ButtonFocus::Direction::Down);
            case MenuKey::Left: return Move(engine::ButtonFocus::Direction::Left);
            case MenuKey::Right: return Move(engine::ButtonFocus::Direction::Right);
        }
        return false;
    }

    // A finger or the mouse: the focus hides; while paused the press is
    // the overlay's.
    void PointerDown(engine::Vec2 at) {
        focus_.Hide();
        engine::Button* b = gate_.paused() ? focus_.At(engine_, at) : nullptr;
        pressing_ = b ? b->RefTo(b) : engine::Ref<engine::Button>();
    }
    void PointerUp(engine::Vec2 at) {
        engine::Button* down = pressing_.get();
        pressing_ = {};
        if (gate_.paused() && down && down == focus_.At(engine_, at)) Press(*down);
    }

    void SetScreen(const engine::UiScreen& screen) { focus_.SetScreenHalfExtents(screen.halfExtents); }
    // The button to outline, if any.
    const engine::Button* Focused() { return Navigating() ? focus_.Current(engine_) : nullptr; }
    bool quit() const { return quit_; }

private:
    bool Navigating() const {
        if (gate_.paused()) return true;
        if (!router_ || Typing(engine_)) return false;
        namespace tag = core::contract::tag;
        return engine_.ActiveSceneIndex() == core::contract::kMenuScene || engine_.FindWithTag(tag::RiseScreen) ||
               engine_.FindWithTag(tag::RestartScreen);
    }

    bool Move(engine::ButtonFocus::Direction d) {
        if (!Navigating()) return false;
        focus_.Move(engine_, d);
        return true;
    }

    void Pause() {
        gate_.Toggle();
        if (gate_.paused()) focus_.Show();
    }

    void Press(engine::Button& b) {
        if (gate_.paused() || !router_) {
            b.Press();
            gate_.AnswerRequests();
            return;
        }
        engine::Vec2 at = b.CenterOn(focus_.screenHalfExtents());
        router_->FingerDown(kFocusFinger, at);
        router_->FingerUp(kFocusFinger, at);
    }

    engine::Engine& engine_;
    game::PauseMenuGate& gate_;
    engine::InputRouter* router_;
    engine::ButtonFocus focus_;
    engine::Ref<engine::Button> pressing_;
    bool quit_ = false;
};

bool IsPressDown(const SDL_Event& e) {
    return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN ||
           e.type == SDL_TEXTINPUT || e.type == SDL_CONTROLLERBUTTONDOWN;
}

// A left click or a touch, in reference units, with whether it went down.
std::optional<std::pair<engine::Vec2, bool>> PointerOf(const SDL_Event& e, const engine::UiScreen& screen) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as mouse events; the finger events carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return std::pair{screen.ToReference({float(e.button.x), float(e.button.y)}),
                             e.type == SDL_MOUSEBUTTONDOWN};
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            return std::pair{screen.ToReference({e.tfinger.x * screen.pixelWidth, e.tfinger.y * screen.pixelHeight}),
                             e.type == SDL_FINGERDOWN};
        default: return std::nullopt;
    }
}

}  // namespace

int App::RunWindowed() {
    engine::SdlWindow window("Slowmo Arena");
    if (!window.ok()) {
        std::fprintf(stderr, "No window could be opened: running headless.\n");
        return RunHeadless();
    }
    engine::PictureLibrary pictures;
    pictures.LoadDirectory(assets_ + "/pictures");
    engine::SdlRenderer renderer(window.renderer(), pictures);
    engine::SdlAudio* audio = nullptr;
    if (auto device = engine::SdlAudio::Open(assets_ + "/sounds")) {
        audio = device.get();
        engine_->SetAudioOutput(std::move(device));
    }

    // The devices feed the controls, or the autopilot plays in their stead;
    // a replay, when one plays, is the only input.
    engine::InputRouter router;
    engine::SdlInput input(router, window.window());
    router.SetPlayerScreenPosition([&] { return PlayerOnScreen(*engine_, window.renderer()); });
    std::unique_ptr<game::Autopilot> pilot;
    if (options_.autopilot) pilot = std::make_unique<game::Autopilot>(seed_);
    bool devices = !pilot && !replay_;
    StartInput([&router, p = pilot.get()](engine::Engine& e) {
        if (p) p->Drive(e);
        else router.Sample(e);
    });

    if (!StartScenes()) {
        engine_->SetInputHook({});
        return 1;
    }

    game::PauseMenuGate gate(*engine_);
    MenuInput menus(*engine_, gate, devices ? &router : nullptr);
    SettingsFollower settings;
    FrameClock clock;
    FrameRateMeter meter;
    engine::UiScreen screen = ScreenOf(window.window());
    bool running = true;
    int frames = 0;

    auto handle = [&](const SDL_Event& ev) {
        engine::WindowEvent what = engine::ReadWindowEvent(ev);
        using Action = engine::WindowEvent::Action;
        switch (what.action) {
            case Action::Quit: running = false; break;
            case Action::SaveAndQuit: core::ProgressStore::Commit(); running = false; break;
            // Leaving the foreground saves at once: a phone may end the app from there.
            case Action::Pause: gate.Suspend(); break;
            case Action::Resume: gate.Wake(); break;
            case Action::ToggleFullscreen:
                Settings::Set(Settings::Flag::Fullscreen, !Settings::Get(Settings::Flag::Fullscreen));
                Settings::Save();
                break;
            case Action::ToggleDebugView: renderer.SetDebugView(!renderer.debugView()); break;
            case Action::None: break;
        }
        if (!what.forwardToInput) return;
        if (auto pointer = PointerOf(ev, screen)) {
            if (pointer->second) menus.PointerDown(pointer->first);
            else menus.PointerUp(pointer->first);
        }
        if (menus.Key(MenuKeyOf(ev))) return;
        bool deviceChange = ev.type == SDL_CONTROLLERDEVICEADDED || ev.type == SDL_CONTROLLERDEVICEREMOVED;
        // While paused only releases reach the controls, so that nothing
        // pressed on the overlay acts on the game once it resumes.
        if (deviceChange || (devices && !(gate.paused() && IsPressDown(ev)))) input.Handle(ev);
    };

    settings.Apply(window, audio);
    while (running && !menus.quit() && !InputOver() && !(options_.frames && frames >= *options_.frames)) {
        screen = ScreenOf(window.window());
        menus.SetScreen(screen);
        SDL_Event ev;
        // Paused, the loop sleeps until something happens, and still draws.
        if (gate.paused() && SDL_WaitEventTimeout(&ev, 100)) handle(ev);
        while (SDL_PollEvent(&ev)) handle(ev);
        if (!running || menus.quit()) break;
        settings.Apply(window, audio);
        bool ran = !gate.paused() && gate.Frame(NextFrameTime(clock.Tick()));
        if (ran) {
            ++frames;
        } else {
            clock.Restart();
            meter.Restart();
        }
        renderer.SetFocusedButton(menus.Focused());
        renderer.SetFrameRate(Settings::Get(Settings::Flag::ShowFrameRate) ? meter.rate() : -1);
        renderer.Draw(*engine_);
        window.Present();
        if (ran) meter.Presented();
    }
    if (!options_.screenshot.empty()) {
        renderer.Draw(*engine_);
        engine::SaveScreenshot(window.renderer(), options_.screenshot);
    }
    PrintSummary("Window run");
    int code = FinishRun();
    engine_->SetInputHook({});
    return code;
}

}  // namespace app
