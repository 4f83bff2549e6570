/*
 * Turns library pictures into SDL textures and keeps them in one map for as long as the object
 * lives. A request tries the map first; on a miss the picture is fetched, uploaded and stored,
 * even when the upload failed, so a failure is not retried every frame. Plain pictures and tiled
 * sheets share the map and differ only in their keys. The references handed out stay valid because
 * entries are not erased, and the destructor destroys the textures.
 */
#include "targets/sdl/SdlRendererPictures.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace targets {

SdlRendererPictures::SdlRendererPictures(SDL_Renderer* renderer, const engine::PictureLibrary& pictures)
    : renderer_(renderer), pictures_(pictures) {}

SdlRendererPictures::~SdlRendererPictures() {
    for (auto& [_, t] : textures_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

const engine::PictureImage& SdlRendererPictures::Lookup(std::string_view name) {
    if (!pictures_.Has(name) && reportedMissing_.insert(std::string(name)).second)
        engine::Log::Write("Picture '" + std::string(name) + "' is missing; using the placeholder");
    return pictures_.Get(name);
}

const SdlRendererPictures::Texture& SdlRendererPictures::Get(std::string_view name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    Texture t = Make(Lookup(name));
    return textures_.emplace(std::string(name), t).first->second;
}

const SdlRendererPictures::Texture& SdlRendererPictures::GetTiled(std::string_view name, int across, int down) {
    // The counts are part of the key: "grass" repeated 2 by 3 is kept as "grass#2x3", apart from
    // plain "grass".
    std::string key = std::string(name) + "#" + std::to_string(across) + "x" + std::to_string(down);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    const engine::PictureImage& tile = Lookup(name);
    engine::PictureImage sheet;
    sheet.width = tile.width * across;
    sheet.height = tile.height * down;
    sheet.rgba.resize(size_t(sheet.width) * sheet.height * 4);
    size_t rowBytes = size_t(tile.width) * 4;
    // Sheet row y repeats tile row y % height: with a tile 16 high, row 18 copies row 2.
    for (int y = 0; y < sheet.height; ++y)
        for (int i = 0; i < across; ++i)
            std::copy_n(&tile.rgba[size_t(y % tile.height) * rowBytes], rowBytes,
                        &sheet.rgba[(size_t(y) * sheet.width + size_t(i) * tile.width) * 4]);
    return textures_.emplace(std::move(key), Make(sheet)).first->second;
}

SdlRendererPictures::Texture SdlRendererPictures::Make(const engine::PictureImage& image) const {
    Texture t;
    // The surface borrows the image's pixels without copying them, so it must be freed before the
    // image goes away.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                              image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        engine::Log::Write(std::string("Picture surface failed: ") + SDL_GetError());
        return t;
    }
    t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!t.texture) {
        engine::Log::Write(std::string("Picture texture failed: ") + SDL_GetError());
        return t;
    }
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    t.width = image.width;
    t.height = image.height;
    t.opaque = true;
    // Alpha is every fourth byte from index 3; the first one below 255 ends the scan.
    for (size_t i = 3; i < image.rgba.size() && t.opaque; i += 4) t.opaque = image.rgba[i] == 255;
    return t;
}

void SdlRendererPictures::Prepare(const Texture& t, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    SDL_SetTextureColorMod(t.texture, r, g, b);
    SDL_SetTextureAlphaMod(t.texture, a);
    SDL_SetTextureBlendMode(t.texture, t.opaque && a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

}  // namespace targets
