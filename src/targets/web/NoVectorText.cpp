// The browser draws all its text with the pixel font: no TrueType font
// engine is built for it, and text it cannot draw gets the pixel font's
// missing-glyph box instead (SdlRenderer::DrawText).
#include "targets/sdl/SdlRendererText.h"

namespace targets {

SdlRendererText::SdlRendererText(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {}

SdlRendererText::~SdlRendererText() = default;

bool SdlRendererText::Available() const {
    return false;
}

TTF_Font* SdlRendererText::Font(int) {
    return nullptr;
}

const SdlRendererText::Texture& SdlRendererText::Get(const std::string&, int, engine::Color, int, Align) {
    static const Texture none;
    return none;
}

void SdlRendererText::EndFrame() {}

}  // namespace targets
