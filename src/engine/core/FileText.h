#pragma once
// The whole of a file, byte for byte, in one read: copying a stream's buffer
// into a string stream goes a character at a time, which a browser's build
// pays for at every scene, picture and sound loaded. Written with the C
// library's files too: the browser's build then carries no stream code.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The file's bytes; nothing when it cannot be opened.
std::optional<std::string> ReadFileText(const std::string& path);

// Replaces the file with `text`. Empty when written; else why not, as
// "cannot be written: REASON" (not opened) or "could not be written whole".
std::string WriteFileText(const std::string& path, std::string_view text);

}  // namespace engine
