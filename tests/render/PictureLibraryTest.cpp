// Picture files: the palette-and-rows format, its errors, and the placeholder
// that a bad file gets instead of stopping the game.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/PictureLibrary.h"

using namespace engine;

namespace {

// Channels match within half of one 8-bit step, so a value kept as a byte still equals the float
// it stands for: 128 / 255.f passes against a stored 128, while 127 or 129 does not.
bool Same(Color a, Color b) {
    auto near = [](float x, float y) { return std::abs(x - y) < 0.5f / 255; };
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
}

// Compares the pixels and not the address, so it does not depend on how the library hands a
// placeholder out. Equal width and an equal byte count leave no room for a different height.
bool IsPlaceholder(const PictureImage& p) {
    return p.width == PictureLibrary::Placeholder().width && p.rgba == PictureLibrary::Placeholder().rgba;
}

}  // namespace

TEST(PictureLibrary, ParsesPaletteAndRows) {
    // The text mixes both line endings, both cases of hex digits and a blank line on purpose. The
    // last row ends in spaces that must not count as pixels, or it would be 6 wide under a row of
    // 3.
    const char* text =
        "# a small test picture\r\n"
        "palette\r\n"
        "R ff0000\r\n"
        "g 00FF0080\n"
        "\n"
        "rows\n"
        "R.g\n"
        "gR.   \n";
    PictureImage p;
    std::string error;
    ASSERT_TRUE(PictureLibrary::Parse(text, p, error)) << error;
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    EXPECT_TRUE(Same(p.At(0, 0), {1, 0, 0, 1}));
    EXPECT_TRUE(Same(p.At(1, 0), {0, 0, 0, 0}));
    // The palette gives 'g' as 00FF0080: the fourth pair is alpha, hex 80 is 128. A colour with
    // only three pairs, such as 'R', comes out opaque.
    EXPECT_TRUE(Same(p.At(2, 0), {0, 1, 0, 128 / 255.f}));
    EXPECT_TRUE(Same(p.At(1, 1), {1, 0, 0, 1}));
}

TEST(PictureLibrary, BadTextSaysWhereAndWhy) {
    struct Case {
        const char* name;
        const char* text;
        // A fragment the message must contain, not the whole message.
        const char* error;
    } cases[] = {
        {"no palette", "rows\nRR\n", "line 1"},
        {"ragged rows", "palette\nR ff0000\nrows\nRR\nR\n", "line 5: row is 1 pixels wide"},
        {"unknown pixel", "palette\nR ff0000\nrows\nRX\n", "'X' is not in the palette"},
        {"bad colour", "palette\nR ff00\nrows\nR\n", "'ff00'"},
        {"not hex", "palette\nR gg0000\nrows\nR\n", "'gg0000'"},
        {"dot redefined", "palette\n. ff0000\nrows\n.\n", "transparent"},
        {"defined twice", "palette\nR ff0000\nR 00ff00\nrows\nR\n", "twice"},
        {"no rows", "palette\nR ff0000\nrows\n", "no rows"},
        {"empty", "", "no rows"},
    };
    for (const auto& c : cases) {
        PictureImage p;
        std::string error;
        EXPECT_FALSE(PictureLibrary::Parse(c.text, p, error)) << c.name;
        // The parser's own text goes into the failure output, since a wrong message is the
        // likelier failure here than no message.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PictureLibrary, BadFileGetsThePlaceholderAndALogLine) {
    char pattern[] = "/tmp/slowmo-pictures-XXXXXX";
    // mkdtemp fills in the X's in place, which is why the pattern is a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path dir = pattern;
    // Each stream is a temporary that closes at the end of its statement, so the contents are on
    // disk before the folder is loaded.
    std::ofstream(dir / "good.txt") << "palette\nB 0000ff\nrows\nBB\n";
    std::ofstream(dir / "broken.txt") << "palette\nB 0000ff\nrows\nBQ\n";
    std::ofstream(dir / "notes.md") << "not a picture";

    PictureLibrary library;
    Log::Capture log;
    // The broken picture counts as well, because its name gets an entry; notes.md does not.
    EXPECT_EQ(library.LoadDirectory(dir.string()), 2u);
    std::filesystem::remove_all(dir);

    ASSERT_EQ(library.Get("good").width, 2);
    EXPECT_TRUE(Same(library.Get("good").At(1, 0), {0, 0, 1, 1}));
    EXPECT_TRUE(IsPlaceholder(library.Get("broken")));
    // The broken file is 2 by 1, so pixel (3, 3) exists only because the placeholder brings its
    // own size.
    EXPECT_TRUE(Same(library.Get("broken").At(3, 3), {1, 0, 1, 1}));  // magenta
    EXPECT_TRUE(IsPlaceholder(library.Get("never_made")));
    EXPECT_FALSE(library.Has("notes"));

    // One line in all: asking for "never_made" above also gave a placeholder, but added no
    // complaint.
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find("Picture 'broken'"), std::string::npos) << line;
    EXPECT_NE(line.find("line 4"), std::string::npos) << line;
    EXPECT_NE(line.find("placeholder"), std::string::npos) << line;
}

TEST(PictureLibrary, MissingFolderIsLoggedNotFatal) {
    PictureLibrary library;
    Log::Capture log;
    EXPECT_EQ(library.LoadDirectory("/nonexistent/slowmo/pictures"), 0u);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(IsPlaceholder(library.Get("player_skin0")));
}
