#pragma once
// A synthesized sound: mono 16-bit samples at a fixed rate.
#include <cstdint>
#include <vector>

namespace engine {

struct Clip {
    std::vector<int16_t> samples;
    int sampleRate = 0;
    // Music follows the master volume only; effects also the effects volume.
    bool music = false;
    double Seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
};

}  // namespace engine
