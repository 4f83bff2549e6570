#pragma once
// Whether two loadouts differ by more than luck: rank tests that assume no
// shape of the values (scores are skewed, survival piles up at the round's
// end), and Holm's correction for making several comparisons at once.
#include <vector>

#include "tools/balance/BalanceSurvival.h"

namespace tools {

struct BalanceSignificance {
    // Two-sided p of the Mann-Whitney rank-sum test, by its normal
    // approximation with ties corrected; 1 when either side is empty.
    static double RankSumP(const std::vector<double>& a, const std::vector<double>& b);
    // Two-sided p of the log-rank test of two sets of survival times, some
    // of them censored at the round's end; 1 when either side is empty or no
    // round ended before its time.
    static double LogRankP(const std::vector<SurvivalTime>& a, const std::vector<SurvivalTime>& b);
    // Holm's step-down adjustment: each p raised so that "adjusted p < 0.05"
    // holds the chance of any false verdict among them to 5%.
    static std::vector<double> Holm(const std::vector<double>& p);
    // Rounds of each side that a rank test needs to find, 80% of the time at
    // the 5% level, a shift of `difference` between values spread with
    // standard deviation `spread` (the normal approximation, widened by the
    // rank test's efficiency of 3/pi). 0 when it cannot be told.
    static int RoundsNeeded(double difference, double spread);
};

}  // namespace tools
