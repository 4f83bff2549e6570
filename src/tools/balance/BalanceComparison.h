#pragma once
// Every loadout of a balance run against the one without power-ups, in one
// arena (0: all): how far its median score and its mean time up lie from
// none's, and how likely that is by luck alone, corrected by Holm's method
// over the loadouts compared.
#include <vector>

#include "tools/balance/BalanceLoadout.h"
#include "tools/balance/BalanceRound.h"
#include "tools/balance/BalanceSurvival.h"

namespace tools {

// The played rounds of one loadout in one arena (0: all): scores, seconds
// up, and those as survival times cut off at the round's end.
struct BalanceSample {
    std::vector<double> scores, alive;
    std::vector<SurvivalTime> times;

    static BalanceSample Of(const std::vector<BalanceRound>& rounds, const BalanceLoadout* loadout, int arena);
};

struct BalanceComparison {
    const BalanceLoadout* loadout = nullptr;
    double scoreShift = 0;     // median score less none's
    double survivalShift = 0;  // mean seconds up less none's (rounds capped at their end)
    double scoreP = 1;         // rank-sum test, adjusted
    double survivalP = 1;      // log-rank test, adjusted

    // One entry per loadout other than none with played rounds; empty when
    // none has no played round there.
    static std::vector<BalanceComparison> Of(const std::vector<BalanceRound>& rounds,
                                             const std::vector<const BalanceLoadout*>& loadouts, int arena);
};

}  // namespace tools
