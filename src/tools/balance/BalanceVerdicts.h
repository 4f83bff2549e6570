#pragma once
// Whether a balance verdict rates the loadouts or the pilot that played them:
// the same rounds played by two pilots, each loadout's difference from none
// read off both. A verdict is settled when the first pilot (the stronger)
// finds a difference beyond luck and the second leans the same way; the
// page says where they disagree.
#include <string>
#include <vector>

#include "tools/balance/BalancePlan.h"
#include "tools/balance/BalanceRound.h"

namespace tools {

struct BalanceVerdicts {
    struct Played {
        const BalancePlan* plan;
        const std::vector<BalanceRound>* rounds;
    };

    // verdicts.md, with links to each pilot's own report in a folder named
    // after the pilot.
    static std::string Markdown(const Played& first, const Played& second);
};

}  // namespace tools
