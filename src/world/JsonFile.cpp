/*
 * Reads JSON text into values and turns each failure into a line for the user, giving back nothing
 * in that case. Plain reading leaves the search for repeated keys to the engine's parser helper.
 * Lined reading runs the nlohmann parser over an iterator that counts lines, while a callback
 * follows the open objects and arrays and notes the line of each value under its JSON pointer.
 * LineOf later looks lines up in that map. Iterator and callback share two counters, so the text
 * has to be walked exactly once, from front to back.
 */
#include "world/JsonFile.h"

#include <cstddef>
#include <iterator>
#include <set>
#include <vector>

#include "engine/core/FileText.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/JsonKeysOnce.h"

namespace world {

namespace {

using nlohmann::json;

// The parser's own words without its "[json.exception...] parse error at
// line L, column C: " prefix, since the message gives the place itself.
std::string ParserReason(const std::string& what) {
    // Without "column " in the text there is no known prefix to cut, and the words are returned
    // whole. The 2 steps over the colon and the space.
    size_t column = what.find("column ");
    size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

struct Place {
    size_t line = 1, column = 1;
};

// Line and column of the byte the parser stopped at, counted from 1.
Place PlaceOf(const std::string& text, size_t byte) {
    Place p;
    size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

// The whole file, or nothing with the problem noted.
std::optional<std::string> ReadText(const std::filesystem::path& path, const std::string& shown,
                                    LoadProblems& problems) {
    std::optional<std::string> read = engine::ReadFileText(path.string());
    if (!read) {
        problems.At(shown, "cannot read the file");
        return std::nullopt;
    }
    std::string text = std::move(*read);
    // Nesting is judged on the raw text, before a parser gets to see it.
    if (engine::JsonNestsTooDeep(text)) {
        problems.At(shown, engine::JsonTooDeepReason());
        return std::nullopt;
    }
    return text;
}

void MalformedAt(const std::string& text, size_t byte, const std::string& what, const std::string& shown,
                 LoadProblems& problems) {
    Place p = PlaceOf(text, byte);
    problems.Add(shown + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) +
                 ": malformed JSON: " + ParserReason(what));
}

// A number beyond what a double holds, such as 1e999; the parser gives no
// place for it.
void OutOfRange(const std::string& shown, LoadProblems& problems) {
    problems.Add(shown + ": malformed JSON: a number is out of range");
}

// Walks the text under the parser and counts its lines, so that each parse
// event knows the line of the last character read that was not blank (a
// number's end is found by reading the character after it).
class LineCountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    LineCountingIterator() = default;
    // Copies point at the same two counters, so stepping any copy moves the count for all. Walking
    // a stretch again through a copy would count its lines twice.
    LineCountingIterator(const char* at, size_t* line, size_t* lastLine) : at_(at), line_(line), lastLine_(lastLine) {}

    reference operator*() const { return *at_; }
    LineCountingIterator& operator++() {
        // A newline raises only the current line and blanks change nothing, so lastLine_ waits for
        // the next visible character. After reading `5` and the newline behind it, line_ is 2
        // while lastLine_ is still 1, the line of the 5.
        char c = *at_;
        if (c == '\n')
            ++*line_;
        else if (c != ' ' && c != '\t' && c != '\r')
            *lastLine_ = *line_;
        ++at_;
        return *this;
    }
    LineCountingIterator operator++(int) {
        LineCountingIterator before = *this;
        ++*this;
        return before;
    }
    // Only the position counts, which is enough to find the end of the text.
    bool operator==(const LineCountingIterator& other) const { return at_ == other.at_; }

private:
    const char* at_ = nullptr;
    size_t* line_ = nullptr;
    size_t* lastLine_ = nullptr;
};

// Escapes a key as JSON pointers require: "a/b" becomes "/a~1b". Without this a slash inside a key
// would look like a further step, and LineOf would cut the pointer in the wrong place.
std::string PointerStep(const std::string& key) {
    std::string out = "/";
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::optional<json> ReadJsonFile(const std::filesystem::path& path, const std::string& shown, LoadProblems& problems) {
    std::optional<std::string> read = ReadText(path, shown, problems);
    if (!read) return std::nullopt;
    const std::string& text = *read;

    std::vector<std::string> repeated;
    try {
        json value = engine::ParseJsonNotingRepeats<json>(text, repeated);
        for (auto& key : repeated) problems.At(shown, "key '" + key + "' is given twice in one object");
        // Checked after the loop, so one read reports all repeated keys before the value is
        // refused.
        if (!repeated.empty()) return std::nullopt;
        return value;
    } catch (const json::parse_error& e) {
        MalformedAt(text, e.byte, e.what(), shown, problems);
        return std::nullopt;
    } catch (const json::out_of_range&) {
        OutOfRange(shown, problems);
        return std::nullopt;
    }
}

std::optional<LinedJson> ReadLinedJsonFile(const std::filesystem::path& path, const std::string& shown,
                                           LoadProblems& problems) {
    std::optional<std::string> text = ReadText(path, shown, problems);
    if (!text) return std::nullopt;
    return ParseLinedJson(*text, shown, problems);
}

std::optional<LinedJson> ParseLinedJson(const std::string& text, const std::string& shown, LoadProblems& problems) {
    // Repeated here because this function can also be called with text that did not come through
    // ReadText.
    if (engine::JsonNestsTooDeep(text)) {
        problems.At(shown, engine::JsonTooDeepReason());
        return std::nullopt;
    }
    // One entry for each object or array still open, the innermost last. `index` starts at -1
    // because it is raised before use, which makes the first element 0; `keys` is kept per object,
    // so the same key in two objects is no repeat.
    struct Open {
        bool array;
        std::string pointer;  // of the object or array itself
        long index = -1;      // of an array's element last begun
        std::set<std::string> keys;
    };
    LinedJson out;
    std::vector<Open> open;
    size_t line = 1, lastLine = 1;
    bool repeated = false;
    // The pointer of a value that begins now, inside the innermost open array.
    auto element = [&]() -> std::string {
        Open& parent = open.back();
        std::string pointer = parent.pointer + "/" + std::to_string(++parent.index);
        out.lines[pointer] = lastLine;
        return pointer;
    };
    std::string keyPointer;
    json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
        using E = json::parse_event_t;
        if (event == E::object_start || event == E::array_start) {
            // The pointer is worked out before the push, while open.back() is still the parent. An
            // object's member takes keyPointer, which was set by the key just read and is copied
            // here before inner keys overwrite it.
            std::string pointer = open.empty() ? std::string() : open.back().array ? element() : keyPointer;
            if (open.empty()) out.lines[""] = lastLine;
            open.push_back({event == E::array_start, pointer});
        } else if (event == E::object_end || event == E::array_end) {
            if (!open.empty()) open.pop_back();
        } else if (event == E::key && !open.empty()) {
            auto key = parsed.get<std::string>();
            keyPointer = open.back().pointer + PointerStep(key);
            if (!open.back().keys.insert(key).second) {
                problems.Add(shown + ":" + std::to_string(lastLine) + ": key '" + key +
                             "' is given twice in one object");
                // Parsing goes on after a repeat, so later ones are reported in the same run; the
                // flag refuses the document at the end.
                repeated = true;
            }
            // A member's line is that of its key, even if its value starts further down.
            out.lines[keyPointer] = lastLine;
        } else if (event == E::value && !open.empty() && open.back().array) {
            // Only plain values come here; an object or array inside an array got its index when
            // it started.
            element();
        } else if (event == E::value && open.empty()) {
            out.lines[""] = lastLine;
        }
        // Returning false would make the parser drop the value.
        return true;
    };
    try {
        LineCountingIterator first(text.data(), &line, &lastLine), last(text.data() + text.size(), &line, &lastLine);
        out.value = json::parse(first, last, watch);
    } catch (const json::parse_error& e) {
        MalformedAt(text, e.byte, e.what(), shown, problems);
        return std::nullopt;
    } catch (const json::out_of_range&) {
        OutOfRange(shown, problems);
        return std::nullopt;
    }
    if (repeated) return std::nullopt;
    return out;
}

// Cuts the last step until a noted pointer is found: if "/weapons/shotgun/range" is missing,
// "/weapons/shotgun" is tried next. A pointer that is not empty must start with '/', or the erase
// throws once no slash is left.
size_t LinedJson::LineOf(const std::string& pointer) const {
    std::string at = pointer;
    while (true) {
        if (auto found = lines.find(at); found != lines.end()) return found->second;
        if (at.empty()) return 1;
        at.erase(at.rfind('/'));
    }
}

std::string ShownPath(const std::filesystem::path& path) {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) return path.string();
    // Works on the path's text alone, so the file need not exist and links are not followed.
    auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) return path.string();
    auto relative = absolute.lexically_relative(cwd);
    // Empty means there is no relative form, and a leading ".." means the file lies outside the
    // working folder; both show the absolute path. From /game, "../mods/a.json" is shown as
    // /mods/a.json.
    if (relative.empty() || *relative.begin() == "..") return absolute.string();
    return relative.string();
}

}  // namespace world
