#pragma once
// Which rounds a balance run plays: a number of rounds for every loadout in
// every arena, each with a seed derived from one base seed. Round i of an
// arena gets the same seed for every loadout, so the loadouts start from the
// same draws and their differences are less a matter of luck.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/balance/BalanceLoadout.h"
#include "tools/balance/BalanceRound.h"

namespace tools {

struct BalancePlan {
    uint64_t baseSeed = 0;
    int roundsEach = 1;
    std::vector<const BalanceLoadout*> loadouts;
    std::vector<int> arenas;
    std::string program;     // the game binary each round runs
    int roundSeconds = 0;    // game time of each round; 0: the game's default
    std::string pilot;       // the autopilot's pilot in every round; empty: the game's default
    double adFillRate = -1;  // the simulated adverts' fill rate in every round; below 0: none fill
    std::string tuning;      // the designer's file every round plays with (absolute), or empty
    std::string tuningHash;  // of the table the rounds play with

    // Loadout by loadout, arena by arena, round by round.
    std::vector<BalanceRound> Rounds() const;
    static uint64_t RoundSeed(uint64_t baseSeed, int arena, int index);
};

}  // namespace tools
