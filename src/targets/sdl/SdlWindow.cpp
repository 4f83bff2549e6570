/*
 * Opens the window in stages: video, placement, window, renderer. A stage that fails is logged and
 * leaves the later handles null, which ok() reports through the renderer, and the destructor
 * undoes just the stages that were reached.
 */
#include "targets/sdl/SdlWindow.h"

#include "engine/core/Log.h"
#include "targets/sdl/WindowPlacement.h"

namespace targets {

SdlWindow::SdlWindow(const std::string& title, int width, int height, Uint32 flags) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine::Log::Write(std::string("Window: no video: ") + SDL_GetError());
        return;
    }
    videoStarted_ = true;
    // Pixel art: never smooth a stretched picture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Rect usable{};
    WindowRect area{};
    // Display 0 decides the placement. On a usable area of 1920 by 1040 at 0,0, a 1280 by 720
    // window fits and goes to 320,160. If the query fails the area stays zero, PlaceWindow keeps
    // the size asked for, and SDL does the centring.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) area = {usable.x, usable.y, usable.w, usable.h};
    WindowRect at = PlaceWindow(width, height, area);
    if (area.width <= 0) at.x = at.y = SDL_WINDOWPOS_CENTERED;
    window_ = SDL_CreateWindow(title.c_str(), at.x, at.y, at.width, at.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | flags);
    if (!window_) {
        engine::Log::Write(std::string("Window: cannot open: ") + SDL_GetError());
        return;
    }
    // Smaller than this the controls overlap whatever the layout.
    SDL_SetWindowMinimumSize(window_, 320, 240);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
        engine::Log::Write(std::string("Window: no accelerated renderer (") + SDL_GetError() +
                           "), drawing in software");
        // The window stays open for this second try, which does not ask for vsync.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) engine::Log::Write(std::string("Window: no renderer: ") + SDL_GetError());
}

// Runs in reverse order of creation, since the renderer draws into the window and both need video.
SdlWindow::~SdlWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::fullscreen() const {
    // The desktop flag includes the plain fullscreen bit, so either kind of fullscreen counts.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::ToggleFullscreen() {
    if (!window_) return;
    // The current mode is asked of SDL, not remembered here, so the toggle holds even if something
    // else changed it.
    if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        engine::Log::Write(std::string("Window: fullscreen failed: ") + SDL_GetError());
}

}  // namespace targets
