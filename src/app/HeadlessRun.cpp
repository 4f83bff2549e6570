// A run without a window or a sound device, on a fixed frame time.
#include <SDL.h>

#include "app/App.h"
#include "platform/render/PictureLibrary.h"
#include "platform/sdl/Screenshot.h"
#include "platform/sdl/SdlRenderer.h"

namespace app {

namespace {

// With the time scale at 0 game time stands still; this many frames end
// the run anyway (one minute of frames).
constexpr uint64_t kFrameLimit = 60 * 60;

}  // namespace

int App::RunHeadless() {
    if (!StartScenes()) return 1;
    engine::Engine& e = *engine_;
    if (options_.frames) {
        e.RunFrames(*options_.frames, kHeadlessFrameTime);
    } else {
        double end = e.Time() + kHeadlessSeconds - 1e-6;
        for (uint64_t n = 0; e.Time() < end && n < kFrameLimit; ++n) e.RunFrame(kHeadlessFrameTime);
    }
    PrintSummary("Headless run");
    if (!options_.screenshot.empty() && !SaveHeadlessScreenshot()) return 1;
    return 0;
}

bool App::SaveHeadlessScreenshot() {
    engine::PictureLibrary pictures;
    pictures.LoadDirectory(assets_ + "/pictures");
    engine::OffscreenTarget target(int(engine::UiElement::kReferenceWidth), int(engine::UiElement::kReferenceHeight));
    if (!target.ok()) {
        std::fprintf(stderr, "No offscreen renderer: %s\n", SDL_GetError());
        return false;
    }
    engine::SdlRenderer renderer(target.renderer(), pictures);
    renderer.Draw(*engine_);
    return engine::SaveScreenshot(target.renderer(), options_.screenshot);
}

}  // namespace app
