#pragma once
// A report is known by its account and the SHA-256 of its recording's
// bytes: the same run sent again is the same report, not a new one to replay.
#include <array>
#include <cstdint>
#include <string_view>

namespace server {

using RecordingHash = std::array<uint8_t, 32>;

RecordingHash HashRecording(std::string_view recording);

}  // namespace server
