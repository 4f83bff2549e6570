/*
 * Turns palette-and-rows text into RGBA pictures and keeps them by name. LoadDirectory passes the
 * .txt files of a folder to LoadFile, which runs Parse on the text and stores either the result or
 * the placeholder, so a loaded name has an entry even when its file was bad. Parse checks and
 * collects the rows first and fills the pixels only afterwards, so a failure leaves `out`
 * untouched. Get answers an unknown name with the same shared placeholder.
 */
#include "engine/render/PictureLibrary.h"

#include <array>
#include <filesystem>
#include <optional>

#include "engine/core/FileText.h"
#include "engine/core/Log.h"
#include "engine/core/TrimmedText.h"

namespace engine {

namespace {

constexpr int kMaxSide = 1024;

// Each pair of digits becomes one byte: "d03a2f" gives 208, 58, 47, and alpha keeps its preset 255
// unless a fourth pair replaces it.
std::optional<std::array<uint8_t, 4>> ParseHexColour(std::string_view hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    std::array<uint8_t, 4> out{0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char c = hex[k];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        out[i / 2] = static_cast<uint8_t>(value);
    }
    return out;
}

}  // namespace

bool PictureLibrary::Parse(std::string_view text, PictureImage& out, std::string& error) {
    enum class Section { None, Palette, Rows } section = Section::None;
    std::map<char, std::array<uint8_t, 4>> palette;
    // Views, not copies: the characters behind them must last until the pixels are filled below.
    std::vector<std::string_view> rows;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };

    TrimmedLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        lineNo = lines.number();
        // Skipped in every section, so '#' cannot be a palette key and a pixel row cannot start
        // with it.
        if (line.empty() || line.front() == '#') continue;
        if (line == "palette") {
            if (section != Section::None) return fail("'palette' must come first, once");
            section = Section::Palette;
        } else if (line == "rows") {
            if (section != Section::Palette) return fail("'rows' must follow the palette");
            section = Section::Rows;
        } else if (section == Section::Palette) {
            if (line.size() < 2 || (line[1] != ' ' && line[1] != '\t'))
                return fail("a palette entry is one character, a space and a colour");
            char key = line.front();
            std::string_view hex = Trimmed(line.substr(1));
            if (key == '.') return fail("'.' is always transparent");
            if (palette.count(key)) return fail(std::string("palette character '") + key + "' defined twice");
            auto colour = ParseHexColour(hex);
            if (!colour) return fail("colour '" + std::string(hex) + "' is not RRGGBB or RRGGBBAA");
            palette[key] = *colour;
        } else if (section == Section::Rows) {
            if (!rows.empty() && line.size() != rows.front().size())
                return fail("row is " + std::to_string(line.size()) + " pixels wide, the first is " +
                            std::to_string(rows.front().size()));
            for (char c : line)
                if (c != '.' && !palette.count(c))
                    return fail(std::string("pixel character '") + c + "' is not in the palette");
            rows.push_back(line);
        } else {
            return fail("expected 'palette'");
        }
    }
    // From here on a failure reports the last line read, since no single line is to blame.
    if (rows.empty()) return fail("no rows");
    int width = static_cast<int>(rows.front().size());
    int height = static_cast<int>(rows.size());
    if (width > kMaxSide || height > kMaxSide)
        return fail("larger than " + std::to_string(kMaxSide) + " pixels a side");

    out.width = width;
    out.height = height;
    // Zero bytes are transparent, so a '.' pixel needs no write of its own.
    out.rgba.assign(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char c = rows[y][x];
            if (c == '.') continue;
            // The row check above let through only '.' and palette keys, so this lookup finds an
            // entry and never inserts one.
            auto& colour = palette[c];
            // Four bytes a pixel: in a picture 6 wide, x 2 of row 1 starts at byte (1 * 6 + 2) * 4
            // = 32.
            std::copy(colour.begin(), colour.end(), out.rgba.begin() + (size_t(y) * width + x) * 4);
        }
    return true;
}

bool PictureLibrary::LoadFile(const std::string& name, const std::string& path) {
    std::optional<std::string> text = ReadFileText(path);
    std::string error = text ? "" : "cannot be read";
    PictureImage image;
    if (text && Parse(*text, image, error)) {
        pictures_[name] = std::move(image);
        return true;
    }
    Log::Write("Picture '" + name + "' (" + path + "): " + error + "; using the placeholder");
    // Also replaces a good picture stored earlier under this name.
    pictures_[name] = Placeholder();
    return false;
}

size_t PictureLibrary::LoadDirectory(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With an error code, a missing folder is logged and counts as 0 pictures instead of throwing.
    fs::directory_iterator it(dir, ec);
    if (ec) {
        Log::Write("Pictures folder '" + dir + "' cannot be read: " + ec.message());
        return 0;
    }
    size_t count = 0;
    for (const auto& entry : it) {
        // Subfolders are not entered, and the extension must match exactly, case included.
        if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
        LoadFile(entry.path().stem().string(), entry.path().string());
        ++count;
    }
    return count;
}

const PictureImage& PictureLibrary::Get(std::string_view name) const {
    // The map's std::less<> compares a string_view directly, without building a string for the
    // lookup.
    auto it = pictures_.find(name);
    return it == pictures_.end() ? Placeholder() : it->second;
}

const PictureImage& PictureLibrary::Placeholder() {
    // Built once, at the first call, so references to it stay good for the rest of the run.
    static const PictureImage placeholder = [] {
        PictureImage p;
        p.width = p.height = 8;
        p.rgba.resize(8 * 8 * 4);
        for (size_t i = 0; i < p.rgba.size(); i += 4) {
            p.rgba[i] = 255;
            p.rgba[i + 1] = 0;
            p.rgba[i + 2] = 255;
            p.rgba[i + 3] = 255;
        }
        return p;
    }();
    return placeholder;
}

}  // namespace engine
