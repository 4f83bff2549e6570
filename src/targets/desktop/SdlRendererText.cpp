/*
 * Turns strings into SDL textures and keeps them, with the fonts they need, for as long as they
 * stay in use. Get answers from the cache or renders the text once through a font of the wanted
 * size. Both caches stamp their entries with the frame counter, which only EndFrame advances; it
 * also drops what has gone unused too long. EndFrame therefore has to be called once per frame, or
 * nothing is ever released before the destructor.
 */
#include "targets/sdl/SdlRendererText.h"

#include <algorithm>

#include <SDL_ttf.h>

#include "engine/core/Log.h"

namespace targets {

namespace {

constexpr uint64_t kKeepFrames = 120;

// Rounds to the nearest step: 0.5 gives 127.5, plus 0.5 is 128. The clamp keeps the cast within a
// byte.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

}  // namespace

SdlRendererText::SdlRendererText(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
    ready_ = TTF_Init() == 0;
    if (!ready_) engine::Log::Write(std::string("Text: font engine failed: ") + TTF_GetError());
}

SdlRendererText::~SdlRendererText() {
    for (auto& [_, e] : cache_)
        if (e.texture.texture) SDL_DestroyTexture(e.texture.texture);
    // Fonts must be closed before TTF_Quit shuts the library down, and that call is due only if
    // TTF_Init succeeded.
    for (auto& [_, f] : fonts_)
        if (f.font) TTF_CloseFont(f.font);
    if (ready_) TTF_Quit();
}

bool SdlRendererText::Available() const {
    return ready_;
}

TTF_Font* SdlRendererText::Font(int pixelSize) {
    if (!ready_) return nullptr;
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.font;
    }
    TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
    if (!font && !reportedFont_) {
        reportedFont_ = true;
        engine::Log::Write("Text: font '" + fontPath_ + "' cannot be opened: " + TTF_GetError());
    }
    // A font that failed to open is stored too, as null, so the file is not tried again for each
    // new text. The log line appears once per object, whatever the size.
    fonts_[pixelSize] = {font, frame_};
    return font;
}

// The cache owns the returned texture, so callers must not destroy it. Empty text or a failed
// rendering gives one without an SDL texture; the failure is cached as well and not retried while
// the entry is in use.
const SdlRendererText::Texture& SdlRendererText::Get(const std::string& text, int pixelSize, engine::Color color,
                                                     int wrapWidth, Align align) {
    static const Texture none;
    pixelSize = std::clamp(pixelSize, 4, 512);
    if (text.empty()) return none;
    SDL_Color c{Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    uint32_t packed = uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
    // Size and wrap width are brought into range before they enter the key, so sizes 2 and 4 share
    // an entry. The alpha belongs to the key because it is set on the texture itself.
    Key key{text, pixelSize, packed, std::max(wrapWidth, 0), static_cast<int>(align)};
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    Entry entry;
    entry.lastUsed = frame_;
    if (TTF_Font* font = Font(pixelSize)) {
        // The alignment is a state of the font, which texts of the same size share, so it is set
        // anew before each rendering.
        TTF_SetFontWrappedAlign(font, align == Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
        // Opaque glyphs, then the alpha as a modulation, so that a faded
        // text keeps its anti-aliased edges.
        SDL_Color opaque{c.r, c.g, c.b, 255};
        SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), opaque, std::max(wrapWidth, 0));
        if (surface) {
            entry.texture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            entry.texture.width = surface->w;
            entry.texture.height = surface->h;
            SDL_FreeSurface(surface);
            if (entry.texture.texture) SDL_SetTextureAlphaMod(entry.texture.texture, c.a);
        }
    }
    return cache_.emplace(std::move(key), entry).first->second.texture;
}

void SdlRendererText::EndFrame() {
    ++frame_;
    std::erase_if(cache_, [&](auto& entry) {
        // An entry last used in frame 10 survives through frame 130 and goes at 131.
        if (frame_ - entry.second.lastUsed <= kKeepFrames) return false;
        if (entry.second.texture.texture) SDL_DestroyTexture(entry.second.texture.texture);
        return true;
    });
    // Only a cache miss in Get refreshes a font's stamp, so a font may close while its textures
    // are still drawn; they do not need it, and Font() reopens it on demand.
    std::erase_if(fonts_, [&](auto& entry) {
        if (frame_ - entry.second.lastUsed <= kKeepFrames) return false;
        if (entry.second.font) TTF_CloseFont(entry.second.font);
        return true;
    });
}

}  // namespace targets
