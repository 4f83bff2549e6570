#pragma once
// What the server reads of a recording itself, before any replay: that it is
// JSON lines of sane size and depth without NUL bytes, its header, and how
// many frames it holds, so that a bomb is refused without running it.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server {

struct RecordingFacts {
    std::string refusal;  // empty when the recording may be replayed
    nlohmann::json header;
    uint64_t frames = 0;
};

inline constexpr int kRecordingDepthLimit = 8;
inline constexpr size_t kRecordingLineLimit = 64 * 1024;

RecordingFacts InspectRecording(std::string_view text, uint64_t frameLimit);

}  // namespace server
