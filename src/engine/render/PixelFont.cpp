/*
 * Reads a pixel font from text, picks glyphs and a drawing scale from it, and decodes UTF-8 into
 * the code points that glyphs are looked up by. Parse empties this font, builds a separate one and
 * moves it in only when the whole text has passed, so a failure leaves no half-read font behind.
 * DecodeUtf8 marks malformed bytes with kMissing, the code Find also falls back to.
 */
#include "engine/render/PixelFont.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/core/TrimmedText.h"

namespace engine {

namespace {

constexpr int kMaxSide = 64;

// The whole view must be the number: "12x" and an empty view fail. A minus sign is accepted, so
// callers check the range themselves.
bool ReadInt(std::string_view s, int base, int& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

bool PixelFont::Parse(std::string_view text, std::string& error) {
    *this = PixelFont();
    PixelFont font;
    // Marks 'line' as not given yet; the first glyph is refused while it stands.
    font.line_ = -1;
    int lineNo = 0;
    char32_t code = 0;
    // Points into the font's map, whose entries stay in place while others are added.
    Glyph* open = nullptr;  // the glyph whose rows are being read
    int rowsRead = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    // Runs before each setting or new glyph and at the end of the text, so a glyph short of rows
    // is reported at the line that follows it.
    auto closeGlyph = [&] {
        if (!open) return true;
        if (rowsRead != font.height_)
            return fail("glyph " + std::to_string(uint32_t(code)) + " has " + std::to_string(rowsRead) + " rows, not " +
                        std::to_string(font.height_));
        open = nullptr;
        return true;
    };

    TrimmedLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        lineNo = lines.number();
        // A row such as "#..#" also looks like a comment, so rows are tried first, but only while
        // the open glyph still lacks some. After its last row, a line starting with '#' is a
        // comment again.
        if (open && rowsRead < font.height_ && !line.empty() &&
            line.find_first_not_of("#.") == std::string_view::npos) {
            if (rowsRead == 0) {
                if (int(line.size()) > kMaxSide) return fail("glyph wider than " + std::to_string(kMaxSide));
                open->width = int(line.size());
                open->ink.assign(size_t(open->width) * font.height_, 0);
            } else if (int(line.size()) != open->width) {
                return fail("row is " + std::to_string(line.size()) + " wide, the glyph's first is " +
                            std::to_string(open->width));
            }
            for (int x = 0; x < open->width; ++x) open->ink[size_t(rowsRead) * open->width + x] = line[x] == '#';
            ++rowsRead;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        if (!closeGlyph()) return false;
        size_t space = line.find_first_of(" \t");
        std::string_view word = line.substr(0, space);
        std::string_view rest = space == std::string_view::npos ? "" : Trimmed(line.substr(space));
        if (word == "glyph") {
            if (font.height_ <= 0 || font.line_ < 0) return fail("'height' and 'line' must come before the glyphs");
            int value = 0;
            // Only the first word counts: "0041 A" gives 0x41, which is 65.
            std::string_view hex = rest.substr(0, rest.find_first_of(" \t"));
            if (!ReadInt(hex, 16, value) || value < 0 || value > 0x10FFFF)
                return fail("'" + std::string(hex) + "' is not a code point in hex");
            code = char32_t(value);
            if (font.glyphs_.count(code)) return fail("glyph " + std::string(hex) + " defined twice");
            open = &font.glyphs_[code];
            rowsRead = 0;
            continue;
        }
        int value = 0;
        // Parsed before the word is recognised, so an unknown setting without a number is reported
        // as needing one.
        if (!ReadInt(rest, 10, value)) return fail("'" + std::string(word) + "' needs a whole number");
        if (word == "height") {
            if (value < 1 || value > kMaxSide) return fail("height must be 1 to " + std::to_string(kMaxSide));
            font.height_ = value;
        } else if (word == "baseline") {
            font.baseline_ = value;
        } else if (word == "size") {
            if (value < 1) return fail("size must be at least 1");
            font.size_ = value;
        } else if (word == "spacing") {
            font.spacing_ = std::max(value, 0);
        } else if (word == "line") {
            if (value < 1) return fail("line must be at least 1");
            font.line_ = value;
        } else {
            return fail("unknown setting '" + std::string(word) + "'");
        }
    }
    if (!closeGlyph()) return false;
    if (font.glyphs_.empty()) return fail("no glyphs");
    // Done last because 'baseline' may come before 'height' in the text.
    font.baseline_ = std::clamp(font.baseline_, 0, font.height_);
    *this = std::move(font);
    return true;
}

bool PixelFont::LoadFile(const std::string& path) {
    std::optional<std::string> text = ReadFileText(path);
    std::string error = text ? "" : "cannot be read";
    if (text && Parse(*text, error)) return true;
    Log::Write("Font '" + path + "': " + error + "; text will not be drawn");
    return false;
}

const PixelFont::Glyph* PixelFont::Find(char32_t code) const {
    // Tries the code's own glyph, then the missing-character one, then the glyph with the lowest
    // code.
    if (auto it = glyphs_.find(code); it != glyphs_.end()) return &it->second;
    if (auto it = glyphs_.find(kMissing); it != glyphs_.end()) return &it->second;
    return glyphs_.empty() ? nullptr : &glyphs_.begin()->second;
}

int PixelFont::ScaleFor(float pixelSize) const {
    // Written as a negation so that NaN also ends here.
    if (!(pixelSize > 0)) return 1;
    // Rounded to the nearest, a caption meant at 1.4 font sizes came out at
    // 1 and read far smaller than its neighbours: round up instead, unless
    // that would overshoot by more than half.
    float meant = pixelSize / float(size_);
    // (A size a rounding error above a whole scale keeps that scale.)
    float up = std::ceil(meant - 1e-3f);
    // At size 10, 14 pixels mean 1.4: 2 is within 2.1, so 2. 13 pixels mean 1.3: 2 exceeds 1.95,
    // so 1. 5 pixels round down to 0, which is raised to 1.
    return std::max(1, int(up <= meant * kMostGrowth ? up : std::floor(meant)));
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 is a byte that cannot start a
        // character.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        char32_t code = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
        // Also refuses a sequence cut short by the end of the text, before its bytes are read.
        bool ok = extra >= 0 && i + size_t(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            ok = (c & 0xC0) == 0x80;
            // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
            code = (code << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(PixelFont::kMissing);
            // Moves on by one byte only, so a good character right after a broken lead byte is
            // still read.
            ++i;
            continue;
        }
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace engine
