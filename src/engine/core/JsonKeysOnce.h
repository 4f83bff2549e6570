#pragma once
// Parsing JSON where each key of an object may be given once. The parser
// keeps only the last of a key given twice, so `{"seed":7,"seed":8}` would
// quietly mean 8; the game's files refuse that instead of guessing.
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Parses `text` as Json::parse does, throwing its errors; every key given a
// second time in one object is added to `repeated`, in the order met.
template <class Json>
Json ParseJsonNotingRepeats(const std::string& text, std::vector<std::string>& repeated) {
    std::vector<std::set<std::string>> openObjects;
    typename Json::parser_callback_t watchKeys = [&](int, typename Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            openObjects.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            if (!openObjects.empty()) openObjects.pop_back();
        } else if (event == Json::parse_event_t::key && !openObjects.empty()) {
            auto key = parsed.template get<std::string>();
            if (!openObjects.back().insert(key).second) repeated.push_back(std::move(key));
        }
        return true;
    };
    return Json::parse(text, watchKeys);
}

}  // namespace engine
