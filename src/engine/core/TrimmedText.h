#pragma once
// A line of a text data file without its surrounding blanks (and a CR left
// by a file saved with CRLF line ends).
#include <string_view>

namespace engine {

inline std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

}  // namespace engine
