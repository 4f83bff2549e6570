#pragma once
// The game's text font: one pixel-art bitmap per character, read from a text
// file at start like the pictures, drawn at a whole number of screen pixels
// per font pixel so that the text stays as sharp as the art.
//
// assets/fonts/<name>.txt holds a few settings, then the glyphs:
//
//   height 12         rows of every glyph
//   baseline 10       rows above the baseline
//   size 10           the text size drawn at one screen pixel per font pixel
//   spacing 1         empty columns between two glyphs
//   line 13           rows from one line of text to the next
//   glyph 0041 A      a glyph: its code point in hex (the rest is a reminder),
//   ..#..             then `height` rows of '#' (ink) and '.' (empty); its
//   .#.#.             width is its rows' length
//
// A file that breaks a rule is logged with its line and leaves the font
// empty; text is then not drawn, and nothing else stops.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PixelFont {
public:
    struct Glyph {
        int width = 0;
        std::vector<uint8_t> ink;  // width * height, row by row from the top; 1 is ink
        bool At(int x, int y) const { return ink[size_t(y) * width + x] != 0; }
    };
    // Shown for a character the font lacks.
    static constexpr char32_t kMissing = 0xFFFD;

    bool LoadFile(const std::string& path);
    // Replaces the font with the one in `text`; on failure `error` says
    // where and why and the font is left empty.
    bool Parse(std::string_view text, std::string& error);

    bool empty() const { return glyphs_.empty(); }
    bool Has(char32_t code) const { return glyphs_.count(code) != 0; }
    // The glyph, the missing-character one for a code without one, or null
    // in an empty font.
    const Glyph* Find(char32_t code) const;
    const std::map<char32_t, Glyph>& glyphs() const { return glyphs_; }

    int height() const { return height_; }
    int baseline() const { return baseline_; }
    int spacing() const { return spacing_; }
    int lineAdvance() const { return line_; }
    // Screen pixels per font pixel for a text of `pixelSize`: the smallest
    // whole number that is not below it, unless that is more than
    // kMostGrowth times the size meant (then the largest below it); at
    // least 1.
    int ScaleFor(float pixelSize) const;
    static constexpr float kMostGrowth = 1.5f;

private:
    int height_ = 0;
    int baseline_ = 0;
    int size_ = 10;
    int spacing_ = 1;
    int line_ = 0;
    std::map<char32_t, Glyph> glyphs_;
};

// The code points of UTF-8 text; a malformed byte reads as the missing
// character, so that bad text shows rather than vanishes.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
