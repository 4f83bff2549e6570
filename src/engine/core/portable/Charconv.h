#pragma once
// <charconv>, with the floating-point std::to_chars and std::from_chars where
// the standard library lacks them (Emscripten 3.1.6's libc++ 14). The
// stand-ins give a text that reads back as the same value, the shortest but
// for very few values (portable/FloatText.h: no printf, whose long double
// arithmetic is slow in WebAssembly), and read what from_chars reads (no
// leading blanks or '+').
#include <charconv>

#if !defined(__cpp_lib_to_chars)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/core/portable/FloatText.h"

namespace std {

namespace portable_detail {

template <class T>
to_chars_result ToChars(char* first, char* last, T value) {
    size_t length = engine::portable::ShortestText(first, last, value);
    if (length == 0) return {last, errc::value_too_large};
    return {first + length, errc()};
}

template <class T>
from_chars_result FromChars(const char* first, const char* last, T& value) {
    if (first == last || !(*first == '-' || *first == '.' || (*first >= '0' && *first <= '9') || *first == 'i' ||
                           *first == 'I' || *first == 'n' || *first == 'N'))
        return {first, errc::invalid_argument};
    if constexpr (sizeof(T) == sizeof(double)) {
        if (const char* stop = engine::portable::QuickRead(first, last, value)) return {stop, errc()};
    }
    // No hexadecimal: from_chars reads "0x1" as 0 followed by "x1".
    string text(first, last);
    if (size_t x = text.find_first_of("xX"); x != string::npos) text.resize(x);
    char* end = nullptr;
    errno = 0;
    T read;
    if constexpr (sizeof(T) == sizeof(float))
        read = strtof(text.c_str(), &end);
    else
        read = strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = read;
    return {stop, errc()};
}

}  // namespace portable_detail

inline to_chars_result to_chars(char* first, char* last, float value) {
    return portable_detail::ToChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return portable_detail::ToChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return portable_detail::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return portable_detail::FromChars(first, last, value);
}

}  // namespace std
#endif
