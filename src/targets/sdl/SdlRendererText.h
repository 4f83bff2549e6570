#pragma once
// Text drawn with a TrueType font. A text's texture is kept by its string,
// pixel size, colour, wrap width and alignment, and dropped once it has gone
// unused for a while, so a score that changes every frame does not pile up.
// Each SDL target defines this class (targets/Target.h): the desktop with
// SDL_ttf (desktop/SdlRendererText.cpp); the browser build has no TrueType
// font (web/NoVectorText.cpp): there it is never available.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include <SDL.h>

#include "engine/core/Math.h"

// SDL_ttf's own handle, named here so that the browser build needs no
// SDL_ttf header.
typedef struct _TTF_Font TTF_Font;

namespace targets {

class SdlRendererText {
public:
    enum class Align { Left, Center, Right };
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    SdlRendererText(SDL_Renderer* renderer, std::string fontPath = kFontPath);
    ~SdlRendererText();
    SdlRendererText(const SdlRendererText&) = delete;
    SdlRendererText& operator=(const SdlRendererText&) = delete;

    // Whether a font engine is there to draw with.
    bool Available() const;
    // `wrapWidth` 0 keeps each line of the text on one line. An empty text
    // or a missing font gives no texture.
    const Texture& Get(const std::string& text, int pixelSize, engine::Color color, int wrapWidth = 0,
                       Align align = Align::Center);
    // Drops the textures and font sizes that no frame has asked for in a
    // while (resizing the window asks for every size on the way).
    void EndFrame();

private:
    using Key = std::tuple<std::string, int, uint32_t, int, int>;
    struct Entry {
        Texture texture;
        uint64_t lastUsed = 0;
    };
    struct SizedFont {
        TTF_Font* font = nullptr;  // null: the font could not be opened
        uint64_t lastUsed = 0;
    };
    TTF_Font* Font(int pixelSize);

    SDL_Renderer* renderer_;
    std::string fontPath_;
    bool ready_ = false;
    bool reportedFont_ = false;
    uint64_t frame_ = 0;
    std::map<int, SizedFont> fonts_;
    std::map<Key, Entry> cache_;
};

}  // namespace targets
