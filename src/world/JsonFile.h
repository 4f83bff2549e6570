#pragma once
// Reading the JSON of a scene or template file. A file that cannot be read,
// malformed JSON (with the parser's line and column) and a key given twice in
// one object (JSON keeps only the last) are problems of the file.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "world/LoadProblems.h"

namespace world {

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, const std::string& shown,
                                           LoadProblems& problems);

// A document with the line each of its values is given on, by JSON pointer
// ("/weapons/shotgun/fireDelay"; "" is the whole document), for files whose
// messages name the line of the value at fault.
struct LinedJson {
    nlohmann::json value;
    std::map<std::string, size_t> lines;

    // The line of the value at `pointer`, or of its nearest parent given.
    size_t LineOf(const std::string& pointer) const;
};

// As ReadJsonFile; a key given twice is named with its line.
std::optional<LinedJson> ReadLinedJsonFile(const std::filesystem::path& path, const std::string& shown,
                                           LoadProblems& problems);
std::optional<LinedJson> ParseLinedJson(const std::string& text, const std::string& shown, LoadProblems& problems);

// The path as messages show it: relative to the working folder when the file
// lies below it ("assets/scenes/arena1.json"), else as given.
std::string ShownPath(const std::filesystem::path& path);

}  // namespace world
