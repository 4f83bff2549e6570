/*
 * Draws into memory instead of a window, and turns drawn pixels into colours or PNG files. The
 * constructor puts a software renderer on a 32-bit RGBA surface and PixelAt reads that surface
 * directly. SaveScreenshot copies the pixels back from whichever renderer it is given, so it needs
 * no OffscreenTarget.
 */
#include "targets/desktop/Screenshot.h"

#include <SDL_image.h>

#include "engine/core/Log.h"

namespace engine {

OffscreenTarget::OffscreenTarget(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer draws into the surface, so it has to go first.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

Color OffscreenTarget::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    // Rows lie pitch bytes apart, which can be more than width * 4.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + size_t(y) * surface_->pitch;
    Uint32 pixel;
    SDL_memcpy(&pixel, row + size_t(x) * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, surface_->format, &r, &g, &b, &a);
    return {r / 255.f, g / 255.f, b / 255.f, 1};
}

bool SaveScreenshot(SDL_Renderer* renderer, const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        Log::Write(std::string("Screenshot: no picture to save: ") + SDL_GetError());
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = shot && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    if (ok) {
        // The window's alpha means nothing; a PNG viewer would show it.
        SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
        // RGBA32 names the order of the bytes in memory, so alpha is byte 3 of a pixel on either
        // endianness: pixel x = 2 has it at row[11].
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<Uint8*>(shot->pixels) + size_t(y) * shot->pitch;
            for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
        }
        ok = IMG_SavePNG(shot, path.c_str()) == 0;
    }
    if (!ok)
        Log::Write("Screenshot '" + path + "' failed: " + SDL_GetError());
    else
        Log::Write("Screenshot saved: " + path);
    if (shot) SDL_FreeSurface(shot);
    return ok;
}

}  // namespace engine
