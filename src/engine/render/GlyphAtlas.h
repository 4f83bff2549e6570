#pragma once
// The pixel font as one picture any renderer can upload once: every glyph's
// ink in white on clear, and beside it the glyph grown by one pixel all
// round, its outline. Drawing text is then copying cells of that picture to
// the screen rectangles the layout gives, tinted: the outline in a dark ink
// first, so that text reads on any background, then the glyph.
#include <map>
#include <vector>

#include "engine/render/PictureImage.h"
#include "engine/render/PixelFont.h"
#include "engine/render/TextLayout.h"

namespace engine {

class GlyphAtlas {
public:
    struct Cell {
        int x = 0, y = 0, width = 0, height = 0;  // pixels of the atlas picture
    };
    // One copy: a cell of the atlas onto a rectangle of screen pixels.
    struct Quad {
        Cell source;
        float x, y, width, height;
        bool outline;  // drawn in the outline's ink, under the glyphs
    };

    explicit GlyphAtlas(const PixelFont& font);

    const PictureImage& image() const { return image_; }
    // The quads of a laid-out text whose block's top left is at `origin`:
    // all outlines first when `outlined`, then the glyphs.
    std::vector<Quad> Quads(const TextLayout& layout, Vec2 origin, bool outlined) const;

private:
    struct Entry {
        Cell ink, outline;
    };
    const Entry* Find(char32_t code) const;

    const PixelFont& font_;
    PictureImage image_;
    std::map<char32_t, Entry> cells_;
};

}  // namespace engine
