// Any bytes as a replay file: read whole, checked, and either taken or turned
// down with a message naming the line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tools/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    if (auto replay = tools::Replay::Read(in, "fuzz.replay", error)) replay->FrameCount();
    return 0;
}
