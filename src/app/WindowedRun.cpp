// A run in a window: measured frame times (the renderer waits for vsync),
// sound, every input device, and a pause while the window is in the
// background.
#include <SDL.h>

#include <cstdio>
#include <optional>

#include "app/App.h"
#include "core/ProgressStore.h"
#include "core/WorldContract.h"
#include "platform/input/InputRouter.h"
#include "platform/render/Camera.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/UiScreen.h"
#include "platform/render/WorldView.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SdlWindowEvents.h"

namespace app {

namespace {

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
    if (auto audio = engine::SdlAudio::Open(assets_ + "/sounds")) engine_->SetAudioOutput(std::move(audio));

    engine::InputRouter router;
    router.Install(*engine_);
    engine::SdlInput input(router, window.window());
    router.SetPlayerScreenPosition([&] { return PlayerOnScreen(*engine_, window.renderer()); });

    if (!StartScenes()) {
        engine_->SetInputHook({});
        return 1;
    }

    FrameClock clock;
    bool running = true, paused = false;
    int frames = 0;
    // Leaving the foreground saves at once: a phone may end the app from there.
    auto pause = [&] {
        core::ProgressStore::Commit();
        paused = true;
    };
    auto resume = [&] {
        paused = false;
        clock.Restart();
    };
    auto handle = [&](const SDL_Event& ev) {
        engine::WindowEvent what = engine::ReadWindowEvent(ev);
        using Action = engine::WindowEvent::Action;
        switch (what.action) {
            case Action::Quit: running = false; break;
            case Action::SaveAndQuit: core::ProgressStore::Commit(); running = false; break;
            case Action::Pause: pause(); break;
            case Action::Resume: resume(); break;
            case Action::ToggleFullscreen: window.ToggleFullscreen(); break;
            case Action::ToggleDebugView: renderer.SetDebugView(!renderer.debugView()); break;
            case Action::None: break;
        }
        if (what.forwardToInput) input.Handle(ev);
    };

    while (running && !(options_.frames && frames >= *options_.frames)) {
        SDL_Event ev;
        if (paused) {
            if (SDL_WaitEventTimeout(&ev, 250)) handle(ev);
            continue;
        }
        while (SDL_PollEvent(&ev)) handle(ev);
        if (!running || paused) continue;
        engine_->RunFrame(clock.Tick());
        ++frames;
        renderer.Draw(*engine_);
        window.Present();
    }
    if (!options_.screenshot.empty()) {
        renderer.Draw(*engine_);
        engine::SaveScreenshot(window.renderer(), options_.screenshot);
    }
    PrintSummary("Window run");
    engine_->SetInputHook({});
    return 0;
}

}  // namespace app
