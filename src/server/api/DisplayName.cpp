/*
 * Walks a name once, code point by code point, and returns the first reason to refuse it, or an
 * empty string. Decoding comes first, so the later tests see whole code points and the length
 * limit counts these rather than bytes. Spaces at the ends are judged after the walk, from the
 * first and last code points it met.
 */
#include "server/api/DisplayName.h"

#include <cstdint>
#include <optional>

namespace server {

namespace {

// The next code point of well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF), advancing `at`; nothing when the bytes are not.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at) {
    auto byte = [&](size_t i) { return uint8_t(text[i]); };
    uint8_t lead = byte(at);
    // The lead byte's high bits give the length. A stray continuation byte (0x80 to 0xBF) or a
    // lead of 0xF8 and above gives 0 and is refused.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) return std::nullopt;
    char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Indexed by length. The bytes C0 80 decode to 0 in a two-byte form, below 0x80, so they are
    // refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    at += length;
    return c;
}

// Characters that draw nothing or turn the text around another name.
bool Invisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF || c == 0xAD;
}

bool Space(char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
}

}  // namespace

std::string DisplayNameRefusal(std::string_view name) {
    if (name.empty()) return "the name is empty";
    size_t characters = 0;
    char32_t first = 0, last = 0;
    for (size_t at = 0; at < name.size();) {
        auto c = NextCodePoint(name, at);
        if (!c) return "the name is not valid UTF-8";
        if (Invisible(*c)) return "the name holds a control or invisible character";
        if (characters == 0) first = *c;
        last = *c;
        // The 21st code point ends the walk, so an overlong name is not decoded to its end.
        if (++characters > kNameMaxCharacters)
            return "the name is longer than " + std::to_string(kNameMaxCharacters) + " characters";
    }
    if (Space(first) || Space(last)) return "the name starts or ends with a space";
    return {};
}

}  // namespace server
