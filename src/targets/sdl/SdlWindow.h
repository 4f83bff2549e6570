#pragma once
// The game's window and its renderer: resizable, vsync'd where the driver
// allows it (the software renderer otherwise), fullscreen on request.
#include <string>

#include <SDL.h>

namespace targets {

class SdlWindow {
public:
    // `flags` go with the resizable, high-DPI window's own: a target whose
    // renderer is known to draw with GL gives SDL_WINDOW_OPENGL, so that SDL
    // does not make the window a second time for the renderer.
    SdlWindow(const std::string& title, int width = 1280, int height = 720, Uint32 flags = 0);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False when no window could be opened; the log says why.
    bool ok() const { return renderer_ != nullptr; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

    // Desktop-sized fullscreen and back.
    void ToggleFullscreen();
    bool fullscreen() const;
    void Present() { SDL_RenderPresent(renderer_); }

private:
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace targets
