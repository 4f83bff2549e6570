/*
 * Sorts a copy of the values and derives mean, quartiles and whiskers from it.
 */
#include "tools/balance/BalanceStats.h"

#include <algorithm>
#include <numeric>

namespace app {

namespace {

// The value a share `p` of the way through sorted values, between neighbours.
double Quantile(const std::vector<double>& sorted, double p) {
    // For 10, 20, 40, 80 and p = 0.25 the position is 0.75, which gives 10 + 0.75 * 10 = 17.5. The
    // list must not be empty, or the size minus one wraps.
    double at = p * double(sorted.size() - 1);
    size_t below = size_t(at);
    if (below + 1 >= sorted.size()) return sorted.back();
    double t = at - double(below);
    return sorted[below] + t * (sorted[below + 1] - sorted[below]);
}

}  // namespace

BalanceStats BalanceStats::Of(std::vector<double> values) {
    BalanceStats s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.count = values.size();
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    s.min = values.front();
    s.max = values.back();
    s.q1 = Quantile(values, 0.25);
    s.median = Quantile(values, 0.5);
    s.q3 = Quantile(values, 0.75);
    double reach = 1.5 * (s.q3 - s.q1);
    // For 1, 2, 3, 4, 100 the quartiles are 2 and 4 and the reach is 3, so the limits are -1 and
    // 7. The whiskers end at the values 1 and 4, while max stays 100.
    s.lowWhisker = *std::lower_bound(values.begin(), values.end(), s.q1 - reach);
    s.highWhisker = *(std::upper_bound(values.begin(), values.end(), s.q3 + reach) - 1);
    return s;
}

}  // namespace app
