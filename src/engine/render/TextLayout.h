#pragma once
// Where each glyph of a text goes, worked out from the pixel font alone so
// that every renderer lays text out alike and tests can measure it: lines
// broken at spaces to fit a width, each line aligned, and the font's whole
// pixel scale lowered until the text fits its box when asked.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/PixelFont.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextOptions {
    float pixelSize = 28;  // the text's size in screen pixels
    TextAlign align = TextAlign::Center;
    // Lines longer than this (screen pixels) break at spaces, or inside a
    // word too long for a line; 0 keeps each line whole.
    float wrapWidth = 0;
    // When above 0, the scale steps down (to 1 at least) until the text
    // fits this box in screen pixels.
    Vec2 fitBox{0, 0};
};

struct TextLayout {
    struct Placed {
        char32_t code;
        int x, y;  // screen pixels of the glyph's top left, from the block's top left
    };
    int scale = 1;  // screen pixels per font pixel
    int width = 0;  // the block, in screen pixels
    int height = 0;
    int lines = 0;
    std::vector<Placed> glyphs;  // spaces left out
    // Every character has its own glyph (else the missing one stands in).
    bool complete = true;

    // The block's top left in a box of screen pixels: aligned across it and
    // centred down it (or at its top), on whole pixels so that the glyphs
    // stay sharp.
    Vec2 OriginIn(Vec2 boxTopLeft, Vec2 boxSize, TextAlign align, bool top = false) const;
};

TextLayout LayOutText(const PixelFont& font, std::string_view utf8, const TextOptions& options);

// Whether the font draws every character of the text itself.
bool FontCovers(const PixelFont& font, std::string_view utf8);

}  // namespace engine
