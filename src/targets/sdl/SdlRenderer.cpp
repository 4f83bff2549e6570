/*
 * Draws one frame, with the world kept inside the rectangle its camera asks for and the interface
 * laid out for the whole window. Draw gets the view from the camera, clips to it for the world and
 * its effects, then lifts the clip for the interface, the frame rate and the notice.
 */
#include "targets/sdl/SdlRenderer.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/EffectList.h"

namespace engine {

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const PictureLibrary& pictures, const PixelFont& font)
    : renderer_(renderer), pictures_(renderer, pictures), text_(renderer), font_(font), atlas_(font) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

const PixelFont& SdlRenderer::NoFont() {
    // Static, so the returned reference stays valid after the call.
    static const PixelFont none;
    return none;
}

SdlRenderer::~SdlRenderer() {
    if (glyphTexture_ && glyphTexture_->texture) SDL_DestroyTexture(glyphTexture_->texture);
}

void SdlRenderer::Draw(const Engine& engine) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    drawnSprites_ = culledSprites_ = 0;

    Camera* camera = engine.MainCamera();
    WorldView view;
    if (camera) {
        view = camera->ViewOn(width, height);
        // The bars of a letterboxed view, then the world clipped to its rectangle.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // SDL_RenderClear ignores the clip rectangle. That suits the bars, but the background
        // below has to be a filled rectangle to stay inside the view.
        if (view.Letterboxed(width, height)) SDL_RenderClear(renderer_);
        SDL_Rect clip{int(view.left), int(view.top), int(view.pixelWidth), int(view.pixelHeight)};
        SDL_RenderSetClipRect(renderer_, &clip);
        Color bg = camera->background;
        SDL_SetRenderDrawColor(renderer_, Uint8(bg.r * 255), Uint8(bg.g * 255), Uint8(bg.b * 255), 255);
        SDL_RenderFillRect(renderer_, &clip);
        DrawWorld(engine, view);
        ScreenLook look = engine.effects().Look();
        // The grade and the vignette get the window's size; the clip still in force confines them
        // to the view.
        DrawScreenGrade(look, width, height);
        DrawEffects(engine, view);
        DrawVignette(look, width, height);
        if (debugView_) DrawDebugLines(engine, view);
        // The clip stays on the renderer until it is changed, so without this the interface would
        // be cut to the world's rectangle.
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    UiScreen screen = UiScreen::ForWindow(width, height);
    DrawUi(engine, screen, camera ? &view : nullptr);
    if (frameRate_ >= 0) DrawFrameRate(screen);
    if (!notice_.empty()) DrawNotice(screen);
    // Runs after everything that may draw text in this frame.
    text_.EndFrame();
}

}  // namespace engine
