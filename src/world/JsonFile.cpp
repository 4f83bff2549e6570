#include "world/JsonFile.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/JsonDepth.h"
#include "engine/core/JsonKeysOnce.h"

namespace core {

namespace {

using nlohmann::json;

// The parser's own words without its "[json.exception...] parse error at
// line L, column C: " prefix, since the message gives the place itself.
std::string ParserReason(const std::string& what) {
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

}  // namespace

std::optional<json> ReadJsonFile(const std::filesystem::path& path, const std::string& shown, LoadProblems& problems) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.At(shown, "cannot read the file");
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    if (engine::JsonNestsTooDeep(text)) {
        problems.At(shown, engine::JsonTooDeepReason());
        return std::nullopt;
    }

    std::vector<std::string> repeated;
    try {
        json value = engine::ParseJsonNotingRepeats<json>(text, repeated);
        for (auto& key : repeated) problems.At(shown, "key '" + key + "' is given twice in one object");
        if (!repeated.empty()) return std::nullopt;
        return value;
    } catch (const json::parse_error& e) {
        Place p = PlaceOf(text, e.byte);
        problems.Add(shown + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) +
                     ": malformed JSON: " + ParserReason(e.what()));
        return std::nullopt;
    } catch (const json::out_of_range&) {
        // A number beyond what a double holds, such as 1e999; the parser
        // gives no place for it.
        problems.Add(shown + ": malformed JSON: a number is out of range");
        return std::nullopt;
    }
}

std::string ShownPath(const std::filesystem::path& path) {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) return path.string();
    auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) return path.string();
    auto relative = absolute.lexically_relative(cwd);
    if (relative.empty() || *relative.begin() == "..") return absolute.string();
    return relative.string();
}

}  // namespace core
