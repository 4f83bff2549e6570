#pragma once
// Every picture of the game, read from pixel-art text files at start.
//
// A picture file assets/pictures/<name>.txt is a palette, then the rows:
//
//   # a comment; blank lines are ignored
//   palette
//   K 1a1a20          one character, then the colour as RRGGBB or RRGGBBAA
//   R d03a2f
//   rows
//   ..KK..
//   .KRRK.            one character per pixel, top row first; '.' is
//   ..KK..            transparent and cannot be redefined
//
// Every row has the same width; a pixel character must be in the palette.
// A file that breaks a rule is logged with its line and replaced by the
// magenta placeholder, so a bad file never stops the game.
#include <map>
#include <string>
#include <string_view>

#include "engine/render/PictureImage.h"

namespace engine {

class PictureLibrary {
public:
    // Reads every <name>.txt in `dir`; returns how many were read (the
    // placeholders of bad files included).
    size_t LoadDirectory(const std::string& dir);
    // Reads one file as picture `name`; false (and the placeholder) when bad.
    bool LoadFile(const std::string& name, const std::string& path);
    // Parses a picture's text; on failure `error` says where and why.
    static bool Parse(std::string_view text, PictureImage& out, std::string& error);

    void Add(const std::string& name, PictureImage image) { pictures_[name] = std::move(image); }
    bool Has(std::string_view name) const { return pictures_.find(name) != pictures_.end(); }
    // The picture, or the placeholder for a name without one.
    const PictureImage& Get(std::string_view name) const;

    // 8 x 8 opaque magenta: impossible to miss on screen.
    static const PictureImage& Placeholder();

private:
    std::map<std::string, PictureImage, std::less<>> pictures_;
};

}  // namespace engine
