#pragma once
// A pilot that thinks ahead by rules. It never runs or jumps where no floor
// would catch it above the pit, and steers back in the air when pushed over
// one; it sees enemy bullets coming from their last moves and jumps or steps
// out of their line early, or slows time when it cannot; it leads walking
// enemies, shoots the nearest and most dangerous first, and knows its
// loadout: no explosive shot at anything close, no shot through a duck bomb
// beside itself.
#include <unordered_map>

#include "engine/core/Random.h"
#include "tools/pilots/Pilot.h"

namespace tools {

class RulesPilot : public Pilot {
public:
    explicit RulesPilot(uint64_t seed) : random_(seed) {}
    Sticks Steer(engine::Engine& engine) override;

private:
    engine::Random random_;
    // Where each object was a frame ago, to tell how things move.
    std::unordered_map<uint64_t, engine::Vec2> lastSeen_;
    float wanderDir_ = 1;
    int wanderFrames_ = 0;
    int jumpPulse_ = 0;  // frames left of the stick held up to start a jump
    int jumpRest_ = 0;   // frames before another jump is tried
    float lastX_ = 0;
    int stuckFrames_ = 0;
};

}  // namespace tools
