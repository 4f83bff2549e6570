#pragma once
// A text from a file, cut short for a message: a path or key of fifty
// megabytes is no help in a log line.
#include <string>
#include <string_view>

namespace engine {

inline std::string ShortText(std::string_view text, size_t most = 60) {
    if (text.size() <= most) return std::string(text);
    size_t cut = most;
    // Never in the middle of a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace engine
