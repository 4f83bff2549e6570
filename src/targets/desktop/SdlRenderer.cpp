/*
 * Draws one frame of the engine onto an SDL renderer: background, world, screen effects, then the
 * interface on top. Draw builds one WorldView from the main camera and shares it between the
 * passes that need it; without a camera, only the interface is drawn, on black.
 */
#include "targets/desktop/SdlRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/EffectList.h"

namespace engine {

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const PictureLibrary& pictures, const PixelFont& font)
    : renderer_(renderer), pictures_(renderer, pictures), text_(renderer), font_(font), atlas_(font) {
    // Applies to lines and filled rectangles only; a texture carries its own blend mode.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

const PixelFont& SdlRenderer::NoFont() {
    static const PixelFont none;
    return none;
}

SdlRenderer::~SdlRenderer() {
    if (glyphTexture_) SDL_DestroyTexture(glyphTexture_);
}

void SdlRenderer::Draw(const Engine& engine) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    drawnSprites_ = culledSprites_ = 0;

    Camera* camera = engine.MainCamera();
    Color bg = camera ? camera->background : Color{0, 0, 0, 1};
    // The casts drop the fraction, so 0.5 gives 127, and they need components within 0..1.
    SDL_SetRenderDrawColor(renderer_, Uint8(bg.r * 255), Uint8(bg.g * 255), Uint8(bg.b * 255), 255);
    SDL_RenderClear(renderer_);

    WorldView view;
    if (camera) {
        view.center = camera->object().Position().xy();
        view.halfHeight = camera->halfHeight;
        view.pixelWidth = width;
        view.pixelHeight = height;
        DrawWorld(engine, view);
        ScreenLook look = engine.effects().Look();
        DrawScreenGrade(look, width, height);
        DrawEffects(engine, view);
        DrawVignette(look, width, height);
        if (debugView_) DrawDebugLines(engine, view);
    }
    UiScreen screen = UiScreen::ForWindow(width, height);
    // Without a camera the view holds nothing but its defaults, so null is passed instead.
    DrawUi(engine, screen, camera ? &view : nullptr);
    if (frameRate_ >= 0) DrawFrameRate(screen);
    text_.EndFrame();
}

}  // namespace engine
