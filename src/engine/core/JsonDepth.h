#pragma once
// How deep the objects and arrays of a JSON text nest. The parser itself
// copes with any depth, but copying, comparing and printing the parsed value
// recurse once per level, so a file nested tens of thousands deep overflows
// the stack. Every file the game reads is measured first and refused past
// the limit; the game's own files nest about a dozen deep.
#include <string>
#include <string_view>

namespace engine {

inline constexpr int kJsonDepthLimit = 200;

// True when some object or array of `text` lies deeper than `limit` levels.
// Counted without building anything, and stopped at the first level too
// many; a text that is not JSON counts as shallow (the real parse says why).
bool JsonNestsTooDeep(std::string_view text, int limit = kJsonDepthLimit);

// The words the loaders add to the file's name.
inline std::string JsonTooDeepReason(int limit = kJsonDepthLimit) {
    return "objects and arrays nest more than " + std::to_string(limit) + " levels deep";
}

}  // namespace engine
