/*
 * Places each glyph and its outline in one picture when constructed, then turns laid-out text into
 * quads that copy from it. Construction goes twice through the glyphs, cells first and pixels
 * after, because the picture's height is known only once the last cell is placed. Quads looks up
 * each placed glyph through Find.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>

namespace engine {

namespace {

constexpr int kAtlasWidth = 512;

void Ink(PictureImage& image, int x, int y) {
    uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    p[0] = p[1] = p[2] = p[3] = 255;
}

}  // namespace

GlyphAtlas::GlyphAtlas(const PixelFont& font) : font_(font) {
    int h = font.height();
    // Cells side by side in rows: the glyph, then its outline, a clear pixel
    // between cells so that no cell bleeds into the next.
    struct Spot {
        char32_t code;
        Entry entry;
    };
    std::vector<Spot> spots;
    int x = 0, y = 0, rowHeight = h + 3;
    for (const auto& [code, glyph] : font.glyphs()) {
        // Glyph, clear column, outline two wider, clear column: a glyph 5 wide takes 5 + 1 + 7 + 1
        // = 14.
        int need = glyph.width + 1 + glyph.width + 2 + 1;
        if (x + need > kAtlasWidth && x > 0) {
            x = 0;
            y += rowHeight;
        }
        Entry e;
        e.ink = {x, y + 1, glyph.width, h};
        e.outline = {x + glyph.width + 1, y, glyph.width + 2, h + 2};
        spots.push_back({code, e});
        x += need;
    }
    image_.width = kAtlasWidth;
    image_.height = std::max(1, y + rowHeight);
    image_.rgba.assign(size_t(image_.width) * image_.height * 4, 0);
    for (const Spot& s : spots) {
        const PixelFont::Glyph& glyph = font.glyphs().at(s.code);
        for (int gy = 0; gy < h; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx) {
                if (!glyph.At(gx, gy)) continue;
                Ink(image_, s.entry.ink.x + gx, s.entry.ink.y + gy);
                // Each ink pixel paints a 3 x 3 block. The outline cell reaches one pixel further
                // out, so dx = 1, dy = 1 is the pixel itself.
                for (int dy = 0; dy <= 2; ++dy)
                    for (int dx = 0; dx <= 2; ++dx)
                        Ink(image_, s.entry.outline.x + gx + dx, s.entry.outline.y + gy + dy);
            }
        cells_[s.code] = s.entry;
    }
}

const GlyphAtlas::Entry* GlyphAtlas::Find(char32_t code) const {
    if (auto it = cells_.find(code); it != cells_.end()) return &it->second;
    // A character without a cell borrows the missing-character one; with neither, Quads skips it.
    if (auto it = cells_.find(PixelFont::kMissing); it != cells_.end()) return &it->second;
    return nullptr;
}

std::vector<GlyphAtlas::Quad> GlyphAtlas::Quads(const TextLayout& layout, Vec2 origin, bool outlined) const {
    std::vector<Quad> quads;
    quads.reserve(layout.glyphs.size() * (outlined ? 2 : 1));
    float s = float(layout.scale);
    for (int pass = outlined ? 0 : 1; pass < 2; ++pass)
        for (const TextLayout::Placed& g : layout.glyphs) {
            const Entry* e = Find(g.code);
            if (!e) continue;
            float x = origin.x + float(g.x), y = origin.y + float(g.y);
            // The outline cell begins one font pixel outside the glyph, hence the shift by s: at
            // scale 2 a glyph 5 wide at x 10 gets an outline from 8, 14 wide.
            if (pass == 0)
                quads.push_back({e->outline, x - s, y - s, e->outline.width * s, e->outline.height * s, true});
            else
                quads.push_back({e->ink, x, y, e->ink.width * s, e->ink.height * s, false});
        }
    return quads;
}

}  // namespace engine
