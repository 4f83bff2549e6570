#pragma once
// Turns a small parameter set (assets/sounds/<name>.json) into PCM.
//
// A sound effect is one tone:
//   {"version": 1, "waveform": "square", "duty": 0.5,
//    "frequency": [660, 990],          one number, or start and end of a sweep
//    "duration": 0.15,
//    "envelope": {"attack": 0.005, "decay": 0.04, "sustain": 0.6, "release": 0.06},
//    "noise": 0.1,                     share of white noise mixed in
//    "volume": 0.7}
// Music is a looping sequence of notes on one or more tracks:
//   {"version": 1, "tempo": 132, "volume": 0.5,
//    "tracks": [{"waveform": "triangle", "volume": 0.8, "envelope": {...},
//                "notes": "A2:1 E3:1 R:0.5 C#3:1.5"}]}
// A note is a name (C to B, then # or b, then the octave) or R for a rest,
// and its length in beats. Waveforms: sine, square, triangle, saw, noise.
// A set with "tracks" is music (it follows the master volume only).
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/Clip.h"

namespace engine {

class ClipSynth {
public:
    static constexpr int kFormatVersion = 1;
    explicit ClipSynth(int sampleRate) : sampleRate_(sampleRate) {}

    struct Result {
        Clip clip;
        std::string error;  // empty on success
        bool ok() const { return error.empty(); }
    };
    Result FromJson(const nlohmann::json& params) const;
    Result FromFile(const std::string& path) const;

private:
    int sampleRate_;
};

}  // namespace engine
