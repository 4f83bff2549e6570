#pragma once
// The whole of a file, byte for byte, in one read: copying a stream's buffer
// into a string stream goes a character at a time, which a browser's build
// pays for at every scene, picture and sound loaded.
#include <optional>
#include <string>

namespace engine {

// The file's bytes; nothing when it cannot be opened.
std::optional<std::string> ReadFileText(const std::string& path);

}  // namespace engine
