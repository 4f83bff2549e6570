#pragma once
// The lines of a text data file without their surrounding blanks (and the CR
// left by a file saved with CRLF line ends).
#include <cstddef>
#include <string_view>

namespace engine {

inline std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// Reads `text` line by line: `while (lines.Next(line))`, with `number()` the
// line's number from 1.
class TrimmedLines {
public:
    explicit TrimmedLines(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (pos_ > text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line = Trimmed(text_.substr(pos_, end - pos_));
        pos_ = end + 1;
        ++number_;
        return true;
    }
    int number() const { return number_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int number_ = 0;
};

}  // namespace engine
