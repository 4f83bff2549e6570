/*
 * Sets each loadout's played rounds against those of "none", in two passes. The first gathers the
 * shifts and the raw p-values, the second adjusts the p-values and puts them back by index. For
 * that, the results and both p-value lists must grow in step.
 */
#include "tools/balance/BalanceComparison.h"

#include "tools/balance/BalanceSignificance.h"
#include "tools/balance/BalanceStats.h"

namespace tools {

BalanceSample BalanceSample::Of(const std::vector<BalanceRound>& rounds, const BalanceLoadout* loadout, int arena) {
    BalanceSample s;
    for (const auto& r : rounds) {
        // Loadouts are compared by address, so the pointer must come from the BalanceLoadout table
        // and not from a copy.
        if (!r.played() || r.loadout != loadout || (arena != 0 && r.arena != arena)) continue;
        s.scores.push_back(r.line.score);
        s.alive.push_back(r.line.timeAlive);
        // A round that ran out of time ended with no death seen, so its time is a lower bound and
        // is marked false.
        s.times.push_back({r.line.timeAlive, r.line.ending != BalanceRoundLine::Ending::TimeUp});
    }
    return s;
}

std::vector<BalanceComparison> BalanceComparison::Of(const std::vector<BalanceRound>& rounds,
                                                     const std::vector<const BalanceLoadout*>& loadouts, int arena) {
    const BalanceLoadout* none = BalanceLoadout::Find("none");
    BalanceSample base = BalanceSample::Of(rounds, none, arena);
    std::vector<BalanceComparison> out;
    if (base.scores.empty()) return out;
    std::vector<double> scoreP, survivalP;
    for (const BalanceLoadout* l : loadouts) {
        if (l == none) continue;
        BalanceSample s = BalanceSample::Of(rounds, l, arena);
        if (s.scores.empty()) continue;
        BalanceComparison c;
        c.loadout = l;
        c.scoreShift = BalanceStats::Of(s.scores).median - BalanceStats::Of(base.scores).median;
        c.survivalShift = BalanceStats::Of(s.alive).mean - BalanceStats::Of(base.alive).mean;
        scoreP.push_back(BalanceSignificance::RankSumP(s.scores, base.scores));
        survivalP.push_back(BalanceSignificance::LogRankP(s.times, base.times));
        out.push_back(c);
    }
    // Holm's factors depend on how many values there are, so this waits until the loop is done.
    // Raw values of 0.01 and 0.04 become 0.02 and 0.04. Scores and survival are corrected as
    // separate families.
    scoreP = BalanceSignificance::Holm(scoreP);
    survivalP = BalanceSignificance::Holm(survivalP);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].scoreP = scoreP[i];
        out[i].survivalP = survivalP[i];
    }
    return out;
}

}  // namespace tools
