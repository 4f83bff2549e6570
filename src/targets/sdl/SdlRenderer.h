#pragma once
// Draws the running scene into an SDL renderer: the world through the main
// camera (sprites, lines and trails by order, then the engine's effects and
// screen look, the debug lines in the debug view), then the on-screen
// controls on top, by order. Draws only; the caller presents or reads the
// pixels.
#include <SDL.h>

#include <map>
#include <optional>
#include <vector>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/PixelFont.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UiScreen.h"
#include "engine/render/WorldView.h"
#include "targets/sdl/SdlRendererPictures.h"
#include "targets/sdl/SdlRendererText.h"

namespace engine {
class Button;
class Engine;
class Image;
class Joystick;
class Label;
class LineRenderer;
class SpriteRenderer;
struct ScreenLook;
class TextField;
class TrailRenderer;
class UiElement;
}  // namespace engine

namespace targets {

class SdlRenderer {
public:
    // Text is drawn in `font`; a text the font cannot draw (typed in the
    // feedback field), or any text when the font is empty, falls back to the
    // vector font.
    SdlRenderer(SDL_Renderer* renderer, const engine::PictureLibrary& pictures,
                const engine::PixelFont& font = NoFont());
    static const engine::PixelFont& NoFont();
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void Draw(const engine::Engine& engine);

    bool debugView() const { return debugView_; }
    void SetDebugView(bool on) { debugView_ = on; }
    // The button that keyboard or gamepad focus is on gets a bright outline;
    // null draws none.
    void SetFocusedButton(const engine::Button* button) { focused_ = button; }
    // Frames per second shown in the top left corner; below 0 shows none.
    void SetFrameRate(float framesPerSecond) { frameRate_ = framesPerSecond; }
    // A line for the player at the top of the window (the saving of progress
    // failing, say); empty shows none.
    void SetNotice(std::string notice) { notice_ = std::move(notice); }
    // What the last frame drew and left out (tests, benchmarks).
    int drawnSprites() const { return drawnSprites_; }
    int culledSprites() const { return culledSprites_; }

private:
    // SdlRendererWorld.cpp
    void DrawWorld(const engine::Engine& engine, const engine::WorldView& view);
    void DrawSprite(const engine::SpriteRenderer& sprite, const engine::WorldView& view);
    // The part of a sprite that can reach the screen; false when none does.
    bool DrawSpritePart(const SdlRendererPictures::Texture& texture, const engine::PictureImage& image, SDL_Rect source,
                        SDL_FRect dst, float degrees, bool mirrored, const engine::WorldView& view, engine::Color tint);
    void DrawLine(const engine::LineRenderer& line, const engine::WorldView& view);
    void DrawTrail(const engine::TrailRenderer& trail, const engine::WorldView& view, double now);
    void DrawDebugLines(const engine::Engine& engine, const engine::WorldView& view);

    // SdlRendererEffects.cpp
    void DrawScreenGrade(const engine::ScreenLook& look, int width, int height);
    void DrawEffects(const engine::Engine& engine, const engine::WorldView& view);
    void DrawVignette(const engine::ScreenLook& look, int width, int height);

    // SdlRendererUi.cpp
    // `view` is null without a camera: controls in the world are not drawn then.
    void DrawUi(const engine::Engine& engine, const engine::UiScreen& screen, const engine::WorldView* view);
    // `greyed`: on a dimmed button.
    void DrawImage(const engine::Image& image, const SDL_FRect& rect, bool greyed = false);
    // `px`: pixels per unit of the control's size.
    void DrawButton(const engine::Button& button, SDL_FRect rect, float px);
    // How far a button refused a moment ago is drawn off its place, in
    // pixels; 0 once its shake is over.
    float RefusalShake(const engine::Button& button, float px);
    void DrawLabel(const engine::Label& label, const SDL_FRect& rect, float scale, bool greyed = false);
    void DrawTextField(const engine::TextField& field, const SDL_FRect& rect, float scale);
    void DrawJoystick(const engine::Joystick& stick, const SDL_FRect& rect, float scale);
    void DrawFrameRate(const engine::UiScreen& screen);
    void DrawNotice(const engine::UiScreen& screen);
    struct TextStyle {
        engine::TextAlign align = engine::TextAlign::Center;
        bool wrap = false;  // break lines to the box's width
        bool top = false;   // at the box's top rather than centred down it
        bool fit = false;   // shrink by whole pixels until it fits the box
        bool outlined = true;
    };
    void DrawText(const std::string& text, float pixelSize, engine::Color color, const SDL_FRect& rect,
                  TextStyle style);
    void DrawVectorText(const std::string& text, float pixelSize, engine::Color color, const SDL_FRect& rect,
                        TextStyle style);
    SDL_Texture* GlyphTexture();
    void DrawPicture(const std::string& name, const SDL_FRect& rect, engine::Color tint);
    void FillRect(const SDL_FRect& rect, engine::Color color);
    void OutlineRect(const SDL_FRect& rect, engine::Color color, float thickness);

    SDL_Renderer* renderer_;
    SdlRendererPictures pictures_;
    SdlRendererText text_;
    const engine::PixelFont& font_;
    engine::GlyphAtlas atlas_;
    std::optional<SdlRendererPictures::Texture> glyphTexture_;
    bool debugView_ = false;
    const engine::Button* focused_ = nullptr;
    struct Refusal {
        int presses;
        Uint32 startedAt;  // SDL ticks
    };
    std::map<const engine::Button*, Refusal> refusals_;
    std::vector<const engine::UiElement*> uiElements_;  // DrawUi's list, kept so no frame allocates it
    float frameRate_ = -1;
    std::string notice_;
    int drawnSprites_ = 0;
    int culledSprites_ = 0;
};

}  // namespace targets
