#pragma once
// Plays the rounds of a balance run, each as its own process of the game with
// its own fresh data folder, on a number of workers at once. The store, the
// settings and the services are process-wide, so rounds never share one
// process. A round that crashes or hangs is recorded as such.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tools/balance/BalanceRound.h"

namespace tools {

struct BalanceRunner {
    std::string program;
    unsigned workers = 1;
    std::chrono::milliseconds timeout{120000};

    // Fills in every round's outcome; `done` is called after each round, one
    // call at a time.
    void Play(std::vector<BalanceRound>& rounds, const std::function<void(const BalanceRound&)>& done = {}) const;
};

}  // namespace tools
