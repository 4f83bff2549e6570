#pragma once
// Textures of the pictures, made on first use and drawn nearest-neighbour so
// that the pixel art stays sharp. A name without a picture shows the magenta
// placeholder and is logged once.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <SDL.h>

#include "engine/render/PictureLibrary.h"

namespace targets {

class SdlRendererPictures {
public:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool opaque = false;  // no pixel lets anything through
    };
    // Sets the tint and the blending for the next copy of `t`: an opaque
    // picture drawn untinted is copied without blending, which a software
    // renderer does far faster (full-screen backgrounds).
    static void Prepare(const Texture& t, Uint8 r, Uint8 g, Uint8 b, Uint8 a);

    SdlRendererPictures(SDL_Renderer* renderer, const engine::PictureLibrary& pictures);
    ~SdlRendererPictures();
    SdlRendererPictures(const SdlRendererPictures&) = delete;
    SdlRendererPictures& operator=(const SdlRendererPictures&) = delete;

    const Texture& Get(std::string_view name);
    // The picture repeated `across` x `down` times, as one texture.
    const Texture& GetTiled(std::string_view name, int across, int down);
    const engine::PictureImage& Image(std::string_view name) const { return pictures_.Get(name); }
    // A texture of `image` made the same way, which the caller owns and
    // destroys; a failure is logged and gives no texture.
    Texture Make(const engine::PictureImage& image) const;

private:
    const engine::PictureImage& Lookup(std::string_view name);

    SDL_Renderer* renderer_;
    const engine::PictureLibrary& pictures_;
    std::map<std::string, Texture, std::less<>> textures_;
    std::set<std::string, std::less<>> reportedMissing_;
};

}  // namespace targets
