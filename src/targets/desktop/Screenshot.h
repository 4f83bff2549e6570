#pragma once
// Frames without a window: an SDL surface with a software renderer on it, for
// headless runs and tests, and PNG files of whatever a renderer has drawn.
#include <string>

#include <SDL.h>

#include "engine/core/Math.h"

namespace targets {

class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False when SDL could not make the surface or the renderer (SDL_GetError).
    bool ok() const { return renderer_ != nullptr; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    // The colour of one drawn pixel (alpha 1: the surface is opaque).
    engine::Color PixelAt(int x, int y) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Writes what `renderer` has drawn so far (before it is presented) as a PNG;
// false with a log line when it cannot.
bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path);

}  // namespace targets
