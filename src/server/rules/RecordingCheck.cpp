/*
 * Walks the text once, line by line: the first line that is not blank must be the header, and each
 * later one is an object worth one or more frames. The walk stops at the first refusal, leaving
 * header and frame count as far as they got, so a caller reads `refusal` first.
 */
#include "server/rules/RecordingCheck.h"

#include "engine/core/JsonDepth.h"

namespace server {

using nlohmann::json;

RecordingFacts InspectRecording(std::string_view text, uint64_t frameLimit) {
    RecordingFacts facts;
    auto refuse = [&](size_t line, std::string why) {
        facts.refusal = "the recording's line " + std::to_string(line) + " " + why;
        return facts;
    };
    if (text.find('\0') != std::string_view::npos) {
        facts.refusal = "the recording holds a NUL byte";
        return facts;
    }
    size_t lineNumber = 0;
    bool headerSeen = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Past a last line without a newline this is one beyond the size, which ends the loop.
        at = end + 1;
        ++lineNumber;
        // Blank lines are skipped after being counted, so the numbers in refusals match the text.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        // Length and depth are checked before the parse, which bounds the work and nesting the
        // parser can meet.
        if (line.size() > kRecordingLineLimit)
            return refuse(lineNumber, "is longer than " + std::to_string(kRecordingLineLimit) + " bytes");
        if (engine::JsonNestsTooDeep(line, kRecordingDepthLimit))
            return refuse(lineNumber, "nests deeper than " + std::to_string(kRecordingDepthLimit) + " levels");
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return refuse(lineNumber, "is not a JSON object");
        if (!headerSeen) {
            headerSeen = true;
            auto format = j.find("format");
            if (format == j.end() || !format->is_number_integer() || format->get<int64_t>() != 1)
                return refuse(lineNumber, "is not a recording's header of format 1");
            auto store = j.find("store");
            if (store != j.end() && !store->is_object()) return refuse(lineNumber, "has a store that is not an object");
            facts.header = std::move(j);
            continue;
        }
        uint64_t repeat = 1;
        if (auto r = j.find("repeat"); r != j.end()) {
            bool positive = r->is_number_unsigned() || (r->is_number_integer() && r->get<int64_t>() > 0);
            if (!positive || r->get<uint64_t>() == 0)
                return refuse(lineNumber, "has a \"repeat\" that is not a whole number from 1");
            repeat = r->get<uint64_t>();
        }
        // The first test keeps the sum from wrapping: with 1 frame counted, a repeat of 2^64-1
        // would add up to 0. With a limit of 100 and 90 frames counted, a repeat of 10 passes and
        // 11 is refused.
        if (repeat > frameLimit || facts.frames + repeat > frameLimit) {
            facts.refusal = "the recording holds more than " + std::to_string(frameLimit) + " frames";
            return facts;
        }
        facts.frames += repeat;
    }
    if (!headerSeen) facts.refusal = "the recording is empty";
    return facts;
}

}  // namespace server
