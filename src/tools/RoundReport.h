#pragma once
// Watches a run from outside the game, frame by frame, and sums up each round
// for the headless summary: arena, score, kills by kind, coins, time alive.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace tools {

// A headless autopilot round's game time in the arena, unless told otherwise.
constexpr int kDefaultRoundSeconds = 120;

struct RoundSummary {
    int arena = -1;
    int32_t score = 0;
    int32_t coins = 0;  // the player's coins at the end
    int32_t coinsAtStart = 0;
    std::array<int, 4> kills{};  // kinds A..D
    double timeAlive = 0;        // game seconds with the player up
    double gameTime = 0;         // game seconds in the arena
    uint64_t frames = 0;
    bool ended = false;             // the results screen showed
    std::string state = "alive";    // alive, down or dead
    int downs = 0;                  // times the player went down
    std::string lastDown = "none";  // what put it down last: none, hit, blast (an explosion beside it) or fell out
};

class RoundReport {
public:
    // Call after every frame.
    void Observe(engine::Engine& engine);
    const std::vector<RoundSummary>& rounds() const { return rounds_; }
    const RoundSummary* current() const { return rounds_.empty() ? nullptr : &rounds_.back(); }
    std::string Describe(const RoundSummary& r) const;

private:
    std::vector<RoundSummary> rounds_;
    std::array<std::set<uint64_t>, 4> enemiesSeen_;
    int lastScene_ = -1;
    uint64_t lastPlayerId_ = 0;
    bool wasUp_ = false;
};

}  // namespace tools
