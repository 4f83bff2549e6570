// The desktop target: SDL's window, sound and devices, SDL's per-user
// preference folder and clock, mail over SMTP with libcurl, the simulated
// advert network on the frames, the online leaderboard's reports, and a
// frame loop of its own.
#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/render/PictureLibrary.h"
#include "engine/ui/UiElement.h"
#include "sdk/simulated/LocalGameServices.h"
#include "sdk/simulated/SimulatedAdNetwork.h"
#include "targets/Target.h"
#include "targets/desktop/CurlTransport.h"
#include "targets/desktop/GameServerSettings.h"
#include "targets/desktop/Screenshot.h"
#include "targets/desktop/SmtpFeedbackMail.h"
#include "targets/online/OnlineGameServices.h"
#include "targets/sdl/SdlRenderer.h"
#include "targets/sdl/SdlTargetWindow.h"

namespace targets {

bool SdlTargetWindow::SaveScreenshot(const std::string& path) {
    return targets::SaveScreenshot(window_->renderer(), path);
}

}  // namespace targets

namespace targets {

namespace {

volatile std::sig_atomic_t exitStatus = 0;

// What a kill would do, with a status that says why: no destructor, no
// flush of half-written state; the store's committed transactions stay.
void EndNow(int) {
    _exit(exitStatus);
}

class DesktopTarget : public Target {
public:
    bool HasDisplay() const override {
        // A variable that is set but empty counts as no display. Either X11 or Wayland is enough.
        auto set = [](const char* name) {
            const char* v = std::getenv(name);
            return v && *v;
        };
        return set("DISPLAY") || set("WAYLAND_DISPLAY");
    }

    DataFolder UserDataFolder() override {
        DataFolder out;
        // SDL creates the folder if needed and returns a string that the caller owns, hence the
        // copy into `path` and the SDL_free. On failure `path` stays empty and `error` carries the
        // reason.
        char* pref = SDL_GetPrefPath("slowmo", "slowmo-arena");
        if (!pref) {
            out.error = std::string("No per-user data folder: ") + SDL_GetError();
            return out;
        }
        out.path = pref;
        SDL_free(pref);
        return out;
    }

    // The counter starts at an arbitrary point, so only differences between two readings mean
    // anything.
    double Seconds() override { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

    std::unique_ptr<sdk::FeedbackMail> MakeFeedbackMail() override {
        return std::make_unique<SmtpFeedbackMail>(SmtpFeedbackMail::FromSettings());
    }

    std::unique_ptr<sdk::GameServices> MakeGameServices(sdk::GameServices::Settings settings) override {
        // With a server configured, the leaderboard screen lists its board.
        std::string error;
        if (auto client = ConfiguredGameServer(settings.dataFolder, error)) {
            std::string secret = client->secret();
            OnlineGameServices::Server server{std::make_shared<CurlTransport>(std::move(*client)),
                                              [secret](std::string&) { return secret; }};
            return std::make_unique<OnlineGameServices>(std::move(settings), std::move(server));
        }
        if (!error.empty())
            std::printf("Game server: the leaderboard screen lists the local board: %s\n", error.c_str());
        return std::make_unique<sdk::LocalGameServices>(std::move(settings));
    }

    // On the frames, so that a recording of the run repeats its adverts.
    std::shared_ptr<sdk::AdNetwork> MakeAdNetwork(engine::Engine& engine) override {
        return std::make_shared<sdk::SimulatedAdNetwork>(engine, sdk::SimulatedAdNetwork::Config::FromEnvironment(),
                                                         sdk::SimulatedAdNetwork::Runs::OnFrames);
    }

    std::unique_ptr<Window> OpenWindow(const std::string& title, const std::string& assets, engine::Engine& engine,
                                       engine::InputRouter& router, int width, int height) override {
        return targets::SdlTargetWindow::Open(title, assets, engine, router, width, height);
    }

    bool SaveOffscreenScreenshot(const engine::Engine& engine, const std::string& assets, const std::string& path,
                                 int width, int height) override {
        engine::PictureLibrary pictures;
        pictures.LoadDirectory(assets + "/pictures");
        engine::PixelFont font;
        font.LoadFile(assets + "/fonts/pixel.txt");
        targets::OffscreenTarget target(width > 0 ? width : int(engine::UiElement::kReferenceWidth),
                                        height > 0 ? height : int(engine::UiElement::kReferenceHeight));
        if (!target.ok()) {
            std::fprintf(stderr, "No offscreen renderer: %s\n", SDL_GetError());
            return false;
        }
        targets::SdlRenderer renderer(target.renderer(), pictures, font);
        renderer.Draw(engine);
        return targets::SaveScreenshot(target.renderer(), path);
    }

    bool RunFrames(std::function<bool()> frame, std::function<void()> ended) override {
        // The frame that returns false is the last one; `ended` then runs exactly once, before
        // this returns. True tells the caller that the frames are already over.
        while (frame()) {}
        ended();
        return true;
    }

    // Every window, device and font is gone: SDL's own helpers (the desktop
    // bus) go last.
    void SetExitDeadline(unsigned seconds, int status) override {
        exitStatus = status;
        std::signal(SIGALRM, EndNow);
        alarm(seconds);
    }
    void Quit() override { SDL_Quit(); }
};

}  // namespace

Target& Target::Instance() {
    // Built on the first call and kept until the program exits, so the reference stays valid
    // throughout.
    static DesktopTarget target;
    return target;
}

}  // namespace targets
