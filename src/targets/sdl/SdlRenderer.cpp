/*
 * Draws one frame in layers, each over the last: background, world, grade, effects, vignette,
 * debug lines, then controls, frame rate and notice. Draw works out the camera's view once for the
 * passes that need it, and they share renderer_ and its state, such as the clip rectangle. Without
 * a camera the window is cleared to black and only the layers from the controls on follow.
 */
#include "targets/sdl/SdlRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/EffectList.h"

namespace targets {

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const engine::PictureLibrary& pictures, const engine::PixelFont& font)
    : renderer_(renderer), pictures_(renderer, pictures), text_(renderer), font_(font), atlas_(font) {
    // Fills with alpha rely on this mode; DrawScreenGrade switches it and puts it back.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// A static, because font_ keeps a reference: a temporary as the default argument would be gone
// after construction.
const engine::PixelFont& SdlRenderer::NoFont() {
    static const engine::PixelFont none;
    return none;
}

SdlRenderer::~SdlRenderer() {
    if (glyphTexture_ && glyphTexture_->texture) SDL_DestroyTexture(glyphTexture_->texture);
}

void SdlRenderer::Draw(const engine::Engine& engine) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    drawnSprites_ = culledSprites_ = 0;

    engine::Camera* camera = engine.MainCamera();
    engine::WorldView view;
    if (camera) {
        view = camera->ViewOn(width, height);
        // The bars of a letterboxed view, then the world clipped to its rectangle.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (view.Letterboxed(width, height)) SDL_RenderClear(renderer_);
        SDL_Rect clip{int(view.left), int(view.top), int(view.pixelWidth), int(view.pixelHeight)};
        SDL_RenderSetClipRect(renderer_, &clip);
        engine::Color bg = camera->background;
        // Colour parts run from 0 to 1 here: 0.5 gives 127, the fraction being cut.
        SDL_SetRenderDrawColor(renderer_, Uint8(bg.r * 255), Uint8(bg.g * 255), Uint8(bg.b * 255), 255);
        SDL_RenderFillRect(renderer_, &clip);
        DrawWorld(engine, view);
        engine::ScreenLook look = engine.effects().Look();
        DrawScreenGrade(look, width, height);
        DrawEffects(engine, view);
        DrawVignette(look, width, height);
        if (debugView_) DrawDebugLines(engine, view);
        // The clip is lifted so the controls can reach over the bars too.
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    engine::UiScreen screen = engine::UiScreen::ForWindow(width, height);
    DrawUi(engine, screen, camera ? &view : nullptr);
    if (frameRate_ >= 0) DrawFrameRate(screen);
    if (!notice_.empty()) DrawNotice(screen);
    text_.EndFrame();
}

}  // namespace targets
