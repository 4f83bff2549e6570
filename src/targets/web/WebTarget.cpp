// The browser target: SDL's window, sound and devices as on the desktop (SDL's
// Emscripten backend: a canvas, Web Audio, touch, mouse, keyboard and the
// gamepad API), the progress store on the browser's persistent storage
// (IndexedDB, mounted and loaded by the page before the program starts;
// page/pre.js), the frame loop on the browser's animation frames, the
// simulated advert network on the frames, feedback as a mailto: link,
// typing through the page's own text box, and the online board through the
// page's fetch when the page's own server has one.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "sdk/simulated/LocalGameServices.h"
#include "sdk/simulated/SimulatedAdNetwork.h"
#include "targets/Target.h"
#include "targets/online/DeviceSecret.h"
#include "targets/online/OnlineGameServices.h"
#include "targets/sdl/SdlTargetWindow.h"
#include "targets/web/FetchTransport.h"
#include "targets/web/MailtoFeedbackMail.h"
#include "targets/web/WebHooks.h"

namespace targets {

// The canvas is the page's; a screenshot is the browser's to take.
bool SdlTargetWindow::SaveScreenshot(const std::string& path) {
    engine::Log::Write("Screenshot: not in the browser (" + path + "); the page's canvas can be captured instead.");
    return false;
}

}  // namespace targets

namespace targets {

namespace {

// The folder the page mounts on IndexedDB (page/pre.js).
constexpr const char* kDataFolder = "/persistent";

struct Frames {
    std::function<bool()> frame;
    std::function<void()> ended;
    bool drawn = false;
};

// One frame; false once the run has ended, and `frames` is gone with it.
bool Step(Frames* frames, bool looping) {
    double t0 = emscripten_get_now();
    bool more = frames->frame();
    web::FrameMeasured(emscripten_get_now() - t0);
    // The loading bar goes once there is a picture to show instead.
    if (!frames->drawn) {
        frames->drawn = true;
        web::PageReady();
    }
    if (more) return true;
    if (looping) emscripten_cancel_main_loop();
    frames->ended();
    delete frames;
    return false;
}

void OneFrame(void* arg) {
    Step(static_cast<Frames*>(arg), true);
}

class WebTarget : public Target {
public:
    bool HasDisplay() const override { return true; }

    DataFolder UserDataFolder() override {
        DataFolder out;
        std::error_code ec;
        if (!std::filesystem::is_directory(kDataFolder, ec)) {
            out.error = "No persistent storage in this browser: progress will not be kept.";
            return out;
        }
        out.path = kDataFolder;
        // Another tab holds the store: this one shows the progress and plays
        // on a copy (the page says that nothing is kept).
        out.keptByAnother = !web::WritesStore();
        return out;
    }

    double Seconds() override { return emscripten_get_now() / 1000.0; }

    std::unique_ptr<sdk::FeedbackMail> MakeFeedbackMail() override {
        return std::make_unique<web::MailtoFeedbackMail>();
    }

    // The page's own origin may serve the online board's API (the
    // leaderboard server serves the site) or not (a plain file server): a
    // health probe decides, and until it answers the board is the local one.
    // The device's secret is made only once a server answered, and kept in
    // the persistent folder with the progress.
    std::unique_ptr<sdk::GameServices> MakeGameServices(sdk::GameServices::Settings settings) override {
        if (settings.dataFolder.empty()) return std::make_unique<sdk::LocalGameServices>(std::move(settings));
        OnlineGameServices::Server server{std::make_shared<web::FetchTransport>(),
                                          [folder = settings.dataFolder](std::string& error) {
                                              std::string secret = DeviceSecret(folder, error);
                                              if (!secret.empty()) web::StoreChanged();
                                              return secret;
                                          },
                                          true};
        return std::make_unique<OnlineGameServices>(std::move(settings), std::move(server));
    }

    std::shared_ptr<sdk::AdNetwork> MakeAdNetwork(engine::Engine& engine) override {
        return std::make_shared<sdk::SimulatedAdNetwork>(engine, sdk::SimulatedAdNetwork::Config::FromEnvironment(),
                                                         sdk::SimulatedAdNetwork::Runs::OnFrames);
    }

    std::unique_ptr<Window> OpenWindow(const std::string& title, const std::string& assets, engine::Engine& engine,
                                       engine::InputRouter& router, int, int) override {
        // The page's stylesheet sizes the canvas; SDL follows it.
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        web::Watch(&engine);
        // WebGL draws the page's canvas: the window is made for it once.
        auto window = targets::SdlTargetWindow::Open(title, assets, engine, router, 0, 0, SDL_WINDOW_OPENGL);
        if (!window) return nullptr;
        // The page's text box takes the typing while a field has the focus.
        router.SetTextFocusListener([](bool focused) {
            if (focused)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
            web::TextFocusChanged(focused);
        });
        // SDL ends the run on beforeunload, but a page may stay or come back
        // after it (a mailto: link, the back-forward cache). The page stores
        // the progress on that event and on pagehide itself (page/pre.js); a
        // page that does go takes the run with it.
        emscripten_set_beforeunload_callback(nullptr, nullptr);
        SDL_EventState(SDL_APP_TERMINATING, SDL_IGNORE);
        return window;
    }

    bool SaveOffscreenScreenshot(const engine::Engine&, const std::string&, const std::string& path, int,
                                 int) override {
        std::fprintf(stderr, "No offscreen screenshots in the browser: %s\n", path.c_str());
        return false;
    }

    bool RunFrames(std::function<bool()> frame, std::function<void()> ended) override {
        auto* frames = new Frames{std::move(frame), std::move(ended)};
        // The first one at once, not at the next animation frame: a slow
        // phone would keep the loading bar up that much longer. Then 0
        // frames per second: the browser's animation frame, its own pace.
        if (Step(frames, false)) emscripten_set_main_loop_arg(OneFrame, frames, 0, 0);
        return false;
    }

    bool PacesFrames() const override { return true; }

    void StoreChanged() override { web::StoreChanged(); }

    void SetStateDump(std::function<std::string()> dump) override { web::SetStateDump(std::move(dump)); }

    void SetKeepProgress(std::function<void()> keep) override { web::SetKeepProgress(std::move(keep)); }

    void Quit() override {
        web::Watch(nullptr);
        web::SetStateDump({});
        web::SetKeepProgress({});
        SDL_Quit();
    }
};

}  // namespace

Target& Target::Instance() {
    static WebTarget target;
    return target;
}

}  // namespace targets
