#pragma once
// Reading the JSON of a scene or template file. A file that cannot be read,
// malformed JSON (with the parser's line and column) and a key given twice in
// one object (JSON keeps only the last) are problems of the file.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "world/LoadProblems.h"

namespace core {

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, const std::string& shown,
                                           LoadProblems& problems);

// The path as messages show it: relative to the working folder when the file
// lies below it ("assets/scenes/arena1.json"), else as given.
std::string ShownPath(const std::filesystem::path& path);

}  // namespace core
