#pragma once
// The first autopilot: it keeps a fighting distance from the nearest enemy,
// walks to pick-ups, jumps when stuck, over gaps and away from bullets, slows
// time in a crowd, and fires at the nearest enemy in sight. It never looks
// where a jump lands.
#include "engine/core/Random.h"
#include "tools/pilots/Pilot.h"

namespace tools {

class BasicPilot : public Pilot {
public:
    explicit BasicPilot(uint64_t seed) : random_(seed) {}
    Sticks Steer(engine::Engine& engine) override;

private:
    engine::Random random_;
    float lastX_ = 0;
    int stuckFrames_ = 0;
    int jumpHold_ = 0;
    float wanderDir_ = 1;
    int wanderFrames_ = 0;
};

}  // namespace tools
