// A run in a window: measured frame times (the renderer waits for vsync),
// sound, every input device or the autopilot, the pause overlay, menus
// worked by keyboard and gamepad, and the player's settings applied as they
// change. The target gives the window, its events and the frame loop.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/App.h"
#include "app/InterruptGuard.h"
#include "app/MenuInput.h"
#include "engine/input/InputRouter.h"
#include "engine/render/Camera.h"
#include "engine/render/UiScreen.h"
#include "engine/render/WorldView.h"
#include "engine/ui/Button.h"
#include "game/player/PlayerController.h"
#include "screens/PauseMenuGate.h"
#include "targets/Target.h"
#include "tools/Autopilot.h"
#include "tools/StateDump.h"
#include "world/ProgressStore.h"
#include "world/Settings.h"
#include "world/WorldContract.h"

namespace app {

namespace {

using Settings = world::Settings;

// The longest a paused loop sleeps for an event: one frame at 60 Hz, so the
// overlay still draws and a press on it acts at once, and no core spins.
constexpr int kPausedWaitMs = 16;

// Where the player stands on the reference screen of the controls, for the
// mouse's aim.
std::optional<engine::Vec2> PlayerOnScreen(const engine::Engine& e, const targets::Window& window) {
    engine::SceneObject* player = e.FindWithTag(world::contract::tag::Player);
    engine::Camera* camera = e.MainCamera();
    if (!player || !camera) return std::nullopt;
    auto [w, h] = window.OutputSize();
    engine::WorldView view = camera->ViewOn(w, h);
    return engine::UiScreen::ForWindow(w, h).ToReference(view.ToPixels(player->Position().xy()));
}

// A page may be hidden, frozen or closed without the run's end: the coins
// the round holds go to the store first, as the round's end would store them.
void BankRoundCoins(engine::Engine& e) {
    engine::SceneObject* object = e.FindWithTag(world::contract::tag::Player);
    if (auto* player = object ? object->Get<game::PlayerController>() : nullptr) player->BankCoins();
}

class FrameClock {
public:
    // Seconds since the last call (1/60 on the first and after a pause).
    double Tick() {
        double now = targets::Target::Instance().Seconds();
        double dt = started_ ? now - last_ : 1.0 / 60.0;
        last_ = now;
        started_ = true;
        return dt;
    }
    void Restart() { started_ = false; }

private:
    bool started_ = false;
    double last_ = 0;
};

// Game frames shown per second, counted over half a second at a time.
class FrameRateMeter {
public:
    // After a pause the count starts again.
    void Restart() {
        started_ = false;
        count_ = 0;
    }
    void Presented() {
        ++count_;
        double now = targets::Target::Instance().Seconds();
        if (!started_) {
            since_ = now;
            started_ = true;
        }
        double seconds = now - since_;
        if (seconds < 0.5) return;
        rate_ = float(count_ / seconds);
        count_ = 0;
        since_ = now;
    }
    float rate() const { return rate_; }

private:
    bool started_ = false;
    double since_ = 0;
    int count_ = 0;
    float rate_ = 0;
};

// The settings the window and the sound were last given: a change made on
// the settings screen (or by the fullscreen key) reaches them before the
// next picture. Only changes are applied, so a fullscreen switch the
// display refuses is tried once, not every frame.
class SettingsFollower {
public:
    void Apply(targets::Window& window) {
        double master = Settings::Get(Settings::Number::MasterVolume);
        double effects = Settings::Get(Settings::Number::EffectsVolume);
        bool fullscreen = Settings::Get(Settings::Flag::Fullscreen);
        if (master != master_ || effects != effects_) window.SetVolumes(master, effects);
        if (fullscreen != fullscreen_ && window.fullscreen() != fullscreen) window.ToggleFullscreen();
        master_ = master;
        effects_ = effects;
        fullscreen_ = fullscreen;
    }

private:
    std::optional<double> master_, effects_;
    std::optional<bool> fullscreen_;
};

}  // namespace

// Everything a windowed run keeps between frames: the target may call the
// frames after RunWindowed has returned.
struct App::WindowedSession {
    engine::InputRouter router;
    std::unique_ptr<targets::Window> window;
    // Made after the window, whose library would otherwise take the signals
    // as a quit read between frames only.
    std::unique_ptr<InterruptGuard> interrupts;
    std::unique_ptr<tools::Autopilot> pilot;
    bool devices = false;
    std::unique_ptr<screens::PauseMenuGate> gate;
    std::unique_ptr<MenuInput> menus;
    SettingsFollower settings;
    FrameClock clock;
    FrameRateMeter meter;
    engine::UiScreen screen;
    bool running = true;
    int frames = 0;
    std::string notice;  // the last one drawn
};

// Here, where the session is whole.
App::App(Options options) : options_(std::move(options)) {}

App::~App() = default;

void App::RunWindowed() {
    targets::Target& target = targets::Target::Instance();
    windowed_ = std::make_unique<WindowedSession>();
    WindowedSession& s = *windowed_;
    // The devices feed the controls, or the autopilot plays in their stead;
    // a replay, when one plays, is the only input.
    s.window = target.OpenWindow("Slowmo Arena", assets_, *engine_, s.router, options_.windowWidth,
                                 options_.windowHeight);
    if (!s.window) {
        windowed_.reset();
        std::fprintf(stderr, "No window could be opened: running headless.\n");
        Finish(RunHeadless());
        return;
    }
    targets::Window& window = *s.window;
    s.interrupts = std::make_unique<InterruptGuard>();
    target.SetStateDump([this] { return tools::StateDump::Of(*engine_).dump(); });
    target.SetKeepProgress([this] { BankRoundCoins(*engine_); });
    s.router.SetPlayerScreenPosition([this, &window] { return PlayerOnScreen(*engine_, window); });
    if (options_.autopilot) s.pilot = std::make_unique<tools::Autopilot>(seed_, ChosenPilot());
    s.devices = !s.pilot && !replay_;
    StartInput([&router = s.router, p = s.pilot.get()](engine::Engine& e) {
        if (p)
            p->Drive(e);
        else
            router.Sample(e);
    });

    bool started;
    {
        InterruptGuard::Frame building;
        started = StartScenes();
    }
    if (!started) {
        engine_->SetInputHook({});
        windowed_.reset();
        Finish(1);
        return;
    }

    s.gate = std::make_unique<screens::PauseMenuGate>(*engine_);
    s.menus = std::make_unique<MenuInput>(*engine_, *s.gate, s.devices ? &s.router : nullptr);
    s.screen = window.Screen();
    s.settings.Apply(window);
    running_ = true;
    target.RunFrames([this] { return WindowedFrame(); },
                     [this] {
                         WindowedSession& s = *windowed_;
                         bool shot = true;
                         if (!options_.screenshot.empty()) {
                             s.window->Draw(*engine_, s.menus->Focused(),
                                            Settings::Get(Settings::Flag::ShowFrameRate) ? s.meter.rate() : -1);
                             shot = s.window->SaveScreenshot(options_.screenshot);
                         }
                         PrintSummary("Window run");
                         int code = FinishRun();
                         // As headless: a script must not take a missing picture for one.
                         if (!shot && code == 0) code = 1;
                         engine_->SetInputHook({});
                         windowed_.reset();
                         Finish(code);
                     });
}

bool App::WindowedFrame() {
    WindowedSession& s = *windowed_;
    targets::Window& window = *s.window;
    screens::PauseMenuGate& gate = *s.gate;
    MenuInput& menus = *s.menus;
    if (InterruptGuard::Interrupted()) s.running = false;
    if (!(s.running && !menus.quit() && !InputOver() && !(options_.frames && s.frames >= *options_.frames)))
        return false;

    bool happened = false;
    auto handle = [&](const targets::Event& ev) {
        happened = true;
        using Action = targets::WindowAction;
        switch (ev.action) {
            case Action::Quit: s.running = false; break;
            case Action::SaveAndQuit:
                world::ProgressStore::Commit();
                s.running = false;
                break;
            // Leaving the foreground saves at once: a phone may end the app from there.
            case Action::Pause: gate.Suspend(); break;
            case Action::Resume: gate.Wake(); break;
            case Action::ToggleFullscreen:
                Settings::Set(Settings::Flag::Fullscreen, !Settings::Get(Settings::Flag::Fullscreen));
                Settings::Save();
                break;
            case Action::ToggleDebugView: window.SetDebugView(!window.debugView()); break;
            case Action::None: break;
        }
        if (!ev.forwardToInput) return;
        if (ev.pointer) {
            engine::Vec2 at = s.screen.ToReference(ev.pointer->first);
            if (ev.pointer->second)
                menus.PointerDown(at);
            else
                menus.PointerUp(at);
        }
        if (menus.Key(ev.menuKey)) return;
        // While paused or under an advert only releases reach the controls,
        // so that nothing pressed on the overlay acts on the game afterwards.
        bool direct = gate.paused() || engine_->held();
        if (ev.deviceChange || (s.devices && !(direct && ev.pressDown))) window.ForwardToControls();
    };

    s.screen = window.Screen();
    menus.SetScreen(s.screen);
    targets::Event ev;
    // Paused, the loop sleeps until something happens, at most a frame.
    // Frames the target paces (the browser's) never wait: nothing can
    // arrive during the wait, and the display's pace is the pause's.
    bool waits = !targets::Target::Instance().PacesFrames();
    if (gate.paused() && waits && window.WaitEvent(kPausedWaitMs, ev)) handle(ev);
    while (window.PollEvent(ev)) handle(ev);
    if (!s.running || menus.quit()) return false;
    s.settings.Apply(window);
    bool ran = false;
    if (!gate.paused()) {
        InterruptGuard::Frame frame;
        ran = gate.Frame(NextFrameTime(s.clock.Tick()));
    }
    if (ran) {
        ++s.frames;
    } else {
        s.clock.Restart();
        s.meter.Restart();
    }
    std::string notice = world::ProgressStore::Trouble();
    // While the game stands still its picture changes only with what
    // happens (a press, a key, the window): a loop that waits draws it
    // again only then, and the pause costs next to nothing.
    bool still = gate.paused() && !ran && !happened && notice == s.notice;
    s.notice = notice;
    if (still && waits) return true;
    window.SetNotice(notice);
    {
        auto drawing = engine_->profile().Time(engine::FramePhase::Drawing);
        window.Draw(*engine_, menus.Focused(), Settings::Get(Settings::Flag::ShowFrameRate) ? s.meter.rate() : -1);
    }
    {
        auto presenting = engine_->profile().Time(engine::FramePhase::Presenting);
        window.Present();
    }
    if (ran) s.meter.Presented();
    return true;
}

}  // namespace app
