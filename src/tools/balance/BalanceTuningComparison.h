#pragma once
// Two tuning tables held against each other: the same rounds (seeds,
// loadouts, arenas, pilot) played with each, and for every loadout how its
// median score and its time up moved from the first table to the second,
// with rank tests corrected by Holm's method over the loadouts.
#include <string>
#include <vector>

#include "tools/balance/BalancePlan.h"
#include "tools/balance/BalanceRound.h"

namespace tools {

struct BalanceTuningComparison {
    struct Played {
        const BalancePlan* plan;
        const std::vector<BalanceRound>* rounds;
        std::string name;  // the folder of its own report
    };

    // tunings.md.
    static std::string Markdown(const Played& first, const Played& second);
};

}  // namespace tools
