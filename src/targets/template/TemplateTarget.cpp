// The template target: what a new target starts from. It opens no window,
// plays no sound and sends no mail, and needs no library of its own, so
// every run on it is headless: the program, the replays and the headless
// tests run on it as they do on the desktop (cmake -DSLOWMO_TARGET=template).
//
// To make a target, copy this folder, add its name to the list of targets
// in CMakeLists.txt, and replace each function with the platform's own
// (targets/Target.h lists them all).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "sdk/FeedbackMail.h"
#include "sdk/simulated/LocalGameServices.h"
#include "sdk/simulated/NeverFillAdNetwork.h"
#include "targets/Target.h"

namespace targets {

namespace {

class NoFeedbackMail : public sdk::FeedbackMail {
public:
    sdk::MailOutcome Send(const std::string&) override { return {false, "mail is not configured"}; }
};

class TemplateTarget : public Target {
public:
    // No window: a run without --headless says so and stops.
    bool HasDisplay() const override { return false; }

    // $XDG_DATA_HOME/slowmo/slowmo-arena, else ~/.local/share/slowmo/slowmo-arena.
    DataFolder UserDataFolder() override {
        namespace fs = std::filesystem;
        DataFolder out;
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        fs::path base = xdg && *xdg ? fs::path(xdg) : home && *home ? fs::path(home) / ".local/share" : fs::path();
        if (base.empty()) {
            out.error = "No per-user data folder: neither XDG_DATA_HOME nor HOME is set";
            return out;
        }
        fs::path folder = base / "slowmo" / "slowmo-arena";
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            out.error = "No per-user data folder: " + folder.string() + ": " + ec.message();
            return out;
        }
        out.path = folder.string() + "/";
        return out;
    }

    double Seconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    std::unique_ptr<sdk::FeedbackMail> MakeFeedbackMail() override { return std::make_unique<NoFeedbackMail>(); }

    std::unique_ptr<sdk::GameServices> MakeGameServices(sdk::GameServices::Settings settings) override {
        return std::make_unique<sdk::LocalGameServices>(std::move(settings));
    }

    std::shared_ptr<sdk::AdNetwork> MakeAdNetwork(engine::Engine&) override {
        return std::make_shared<sdk::NeverFillAdNetwork>();
    }

    std::unique_ptr<Window> OpenWindow(const std::string&, const std::string&, engine::Engine&, engine::InputRouter&,
                                       int, int) override {
        std::fprintf(stderr, "This target opens no window.\n");
        return nullptr;
    }

    bool SaveOffscreenScreenshot(const engine::Engine&, const std::string&, const std::string& path, int,
                                 int) override {
        std::fprintf(stderr, "This target draws nothing: no screenshot %s\n", path.c_str());
        return false;
    }

    bool RunFrames(std::function<bool()> frame, std::function<void()> ended) override {
        while (frame()) {}
        ended();
        return true;
    }

    void Quit() override {}
};

}  // namespace

Target& Target::Instance() {
    static TemplateTarget target;
    return target;
}

}  // namespace targets
