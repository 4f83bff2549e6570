// The pixel font: the shipped file covers every character the game writes,
// a bad file is refused with its line, and text is measured, wrapped, aligned
// and fitted by whole pixels without any renderer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/PixelFont.h"
#include "engine/render/TextLayout.h"
#include "world/SceneLibrary.h"

using namespace engine;

namespace {

const PixelFont& Shipped() {
    static const PixelFont font = [] {
        PixelFont f;
        Log::Capture log;
        EXPECT_TRUE(f.LoadFile(world::FindAssetsDir() + "/fonts/pixel.txt"));
        for (const auto& line : log.lines()) ADD_FAILURE() << line;
        return f;
    }();
    return font;
}

// Three rows high: 'A' two wide, 'B' three wide, '-' one wide, space two wide.
constexpr const char* kSmall = R"(height 3
baseline 3
size 4
spacing 1
line 4
glyph 0041 A
##
#.
##
glyph 0042 B
###
#.#
###
glyph 002D -
.
#
.
glyph 0020 space
..
..
..
glyph FFFD missing
#
#
#
)";

PixelFont Small() {
    PixelFont f;
    std::string error;
    EXPECT_TRUE(f.Parse(kSmall, error)) << error;
    return f;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PixelFont, ShippedFontCoversAsciiLatin1AndTheGamesOwnSigns) {
    const PixelFont& font = Shipped();
    std::vector<char32_t> missing;
    for (char32_t c = 0x20; c <= 0x7E; ++c)
        if (!font.Has(c)) missing.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        if (!font.Has(c)) missing.push_back(c);
    for (char32_t c : {U'\u221E', U'\u2713', PixelFont::kMissing})  // ammunition, chosen item
        if (!font.Has(c)) missing.push_back(c);
    for (char32_t c : missing) ADD_FAILURE() << "no glyph for U+" << std::hex << uint32_t(c);
    // Only the two spaces are blank; no two letters share a bitmap.
    std::map<std::vector<uint8_t>, char32_t> seen;
    for (const auto& [code, glyph] : font.glyphs()) {
        bool inked = std::find(glyph.ink.begin(), glyph.ink.end(), 1) != glyph.ink.end();
        EXPECT_EQ(inked, code != 0x20 && code != 0xA0) << std::hex << uint32_t(code);
        if (!inked || code == 0xAD) continue;  // the soft hyphen is the hyphen
        std::vector<uint8_t> key = glyph.ink;
        key.push_back(uint8_t(glyph.width));
        auto [it, fresh] = seen.emplace(key, code);
        EXPECT_TRUE(fresh) << std::hex << uint32_t(code) << " looks like " << uint32_t(it->second);
    }
}

TEST(PixelFont, EveryTextOfTheScenesIsDrawnByTheFont) {
    std::regex field(R"re("(text|caption|placeholder)"\s*:\s*"((?:[^"\\]|\\.)*)")re");
    int texts = 0;
    for (const char* dir : {"scenes", "templates"})
        for (const auto& entry : std::filesystem::directory_iterator(world::FindAssetsDir() + "/" + dir)) {
            std::string json = ReadFile(entry.path());
            for (std::sregex_iterator it(json.begin(), json.end(), field), end; it != end; ++it, ++texts)
                EXPECT_TRUE(FontCovers(Shipped(), (*it)[2].str())) << entry.path() << ": " << (*it)[2];
        }
    EXPECT_GT(texts, 50);
    for (const char* written :
         {"HIGHSCORE : 12", "SCORE : 3", "COIN : 5", "NEW HIGHSCORE, CONGRATULATIONS!", "\u221E / \u221E",
          "Thank  you  for  feedback.", "Please write a message in body field.",
          "There is an error. We will fix it as soon as possible!"})
        EXPECT_TRUE(FontCovers(Shipped(), written)) << written;
    EXPECT_FALSE(FontCovers(Shipped(), "\u4F60\u597D"));  // typed Chinese falls back to the vector font
}

TEST(PixelFont, BadFilesAreRefusedWithTheirLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"glyph before the settings", "glyph 0041\n#\n", "line 1: 'height' and 'line'"},
        {"too few rows", "height 2\nline 3\nglyph 0041\n#\nglyph 0042\n#\n#\n", "line 5: glyph 65 has 1 rows"},
        {"ragged rows", "height 2\nline 3\nglyph 0041\n##\n#\n", "line 5: row is 1 wide"},
        {"not hex", "height 1\nline 2\nglyph 00G1\n#\n", "line 3: '00G1' is not a code point"},
        {"twice", "height 1\nline 2\nglyph 41\n#\nglyph 0041\n#\n", "line 5: glyph 0041 defined twice"},
        {"unknown setting", "height 1\nwidth 3\n", "line 2: unknown setting 'width'"},
        {"empty", "height 1\nline 2\n", "no glyphs"},
    };
    for (const auto& c : cases) {
        PixelFont f;
        std::string error;
        EXPECT_FALSE(f.Parse(c.text, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(f.empty()) << c.name;
    }
}

TEST(TextLayout, MeasuresInWholeScreenPixels) {
    PixelFont f = Small();
    struct Case {
        float pixelSize;
        int scale;
    } sizes[] = {
        // Never below the size meant, unless rounding up overshoots it by more than half.
        {1, 1}, {4, 1}, {4.9f, 1}, {5.4f, 2}, {5.9f, 2}, {6, 2}, {8, 2}, {8.001f, 2}, {8.5f, 3}, {13, 4}, {0, 1},
    };
    for (const auto& c : sizes) {
        TextLayout l = LayOutText(f, "AB", {.pixelSize = c.pixelSize});
        EXPECT_EQ(l.scale, c.scale) << c.pixelSize;
        EXPECT_EQ(l.width, (2 + 1 + 3) * c.scale) << c.pixelSize;
        EXPECT_EQ(l.height, 3 * c.scale) << c.pixelSize;
    }
    // Glyph positions: B after A and one spacing; the space is not placed.
    TextLayout l = LayOutText(f, "A B", {.pixelSize = 8});
    ASSERT_EQ(l.glyphs.size(), 2u);
    EXPECT_EQ(l.glyphs[1].x, (2 + 1 + 2 + 1) * 2);
    EXPECT_TRUE(l.complete);
    EXPECT_FALSE(LayOutText(f, "AxB", {.pixelSize = 4}).complete);  // 'x' shows as the missing glyph
    EXPECT_EQ(LayOutText(f, "AxB", {.pixelSize = 4}).width, 2 + 1 + 1 + 1 + 3);
}

TEST(TextLayout, WrapsAtSpacesAlignsEachLineAndFits) {
    PixelFont f = Small();
    // At scale 1 "AB" is 6 wide and "AB AB" 16 (a space is 2 and a spacing each side).
    TextLayout wrapped = LayOutText(f, "AB AB B", {.pixelSize = 4, .wrapWidth = 16});
    EXPECT_EQ(wrapped.lines, 2);  // "AB AB" and "B"
    EXPECT_EQ(wrapped.width, 16);
    EXPECT_EQ(wrapped.height, 4 + 3);
    struct Case {
        TextAlign align;
        int x;  // of the lone "B" on the second line
    } aligns[] = {{TextAlign::Left, 0}, {TextAlign::Center, 6}, {TextAlign::Right, 13}};
    for (const auto& c : aligns) {
        TextLayout l = LayOutText(f, "AB AB B", {.pixelSize = 4, .align = c.align, .wrapWidth = 16});
        ASSERT_EQ(l.glyphs.size(), 5u);
        EXPECT_EQ(l.glyphs.back().x, c.x);
        EXPECT_EQ(l.glyphs.back().y, 4);
    }
    // A word longer than the line is cut; a line break always breaks.
    EXPECT_EQ(LayOutText(f, "BBBBB", {.pixelSize = 4, .wrapWidth = 8}).lines, 3);
    EXPECT_EQ(LayOutText(f, "A\nB", {.pixelSize = 4}).lines, 2);
    // Spaces inside a line are kept as written.
    EXPECT_EQ(LayOutText(f, "A  A", {.pixelSize = 4}).width, 2 + 1 + 2 + 1 + 2 + 1 + 2);
    // "ABAB" is 13 wide: too wide for its box at scale 3, it steps down to
    // the largest scale that fits, and to 1 at the least.
    struct Fit {
        Vec2 box;
        int scale;
    } fits[] = {{{40, 30}, 3}, {{38, 30}, 2}, {{26, 30}, 2}, {{25, 30}, 1}, {{5, 30}, 1}, {{40, 8}, 2}};
    for (const auto& c : fits)
        EXPECT_EQ(LayOutText(f, "ABAB", {.pixelSize = 12, .fitBox = c.box}).scale, c.scale)
            << c.box.x << "x" << c.box.y;
    // Centred in a box on whole pixels.
    Vec2 at = LayOutText(f, "A", {.pixelSize = 4}).OriginIn({10, 20}, {5, 6}, TextAlign::Center);
    EXPECT_EQ(at.x, 12);
    EXPECT_EQ(at.y, 22);
}

TEST(TextLayout, MalformedUtf8ShowsAsMissing) {
    std::u32string s = DecodeUtf8(
        "a\xC3\xA9\xFF"
        "b\xE2\x88\x9E\xE2\x88");
    EXPECT_EQ(s, (std::u32string{U'a', U'\u00E9', PixelFont::kMissing, U'b', U'\u221E', PixelFont::kMissing,
                                 PixelFont::kMissing}));
}

TEST(GlyphAtlas, CellsHoldTheInkAndItsOutline) {
    PixelFont f = Small();
    GlyphAtlas atlas(f);
    TextLayout l = LayOutText(f, "AB", {.pixelSize = 8});
    auto quads = atlas.Quads(l, {100, 50}, true);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_TRUE(quads[0].outline && quads[1].outline);
    EXPECT_FALSE(quads[2].outline || quads[3].outline);
    // The glyph at its place and scale; its outline one font pixel larger all round.
    const auto& b = quads[3];
    EXPECT_EQ(b.x, 100 + 3 * 2);
    EXPECT_EQ(b.width, 3 * 2);
    EXPECT_EQ(b.height, 3 * 2);
    EXPECT_EQ(quads[1].x, b.x - 2);
    EXPECT_EQ(quads[1].width, b.width + 4);
    // The atlas holds B's ink where its cell says: the middle pixel is clear.
    const PictureImage& img = atlas.image();
    auto alpha = [&](int x, int y) { return img.rgba[(size_t(y) * img.width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(b.source.x, b.source.y), 255);
    EXPECT_EQ(alpha(b.source.x + 1, b.source.y + 1), 0);
    // The outline of B is solid: the hole is covered by the ink around it.
    EXPECT_EQ(alpha(quads[1].source.x + 2, quads[1].source.y + 2), 255);
    EXPECT_EQ(alpha(quads[1].source.x, quads[1].source.y), 255);
    EXPECT_TRUE(atlas.Quads(l, {0, 0}, false).size() == 2);
}
