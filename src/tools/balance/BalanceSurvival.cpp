/*
 * Estimates how long players stay up when some rounds stop before the player falls. The times are
 * sorted and turned into a falling curve in one pass, and the median is read off its steps. The
 * interval repeats both steps on resampled rounds and takes percentiles of the medians.
 */
#include "tools/balance/BalanceSurvival.h"

#include <algorithm>

#include "tools/balance/BalanceStats.h"

namespace tools {

SurvivalCurve SurvivalCurve::KaplanMeier(const std::vector<SurvivalTime>& times) {
    SurvivalCurve curve;
    curve.steps.push_back({0, 1});
    std::vector<SurvivalTime> sorted = times;
    // At a tie, rounds that ended go first: a censored round was still up then.
    std::sort(sorted.begin(), sorted.end(), [](const SurvivalTime& a, const SurvivalTime& b) {
        return a.seconds != b.seconds ? a.seconds < b.seconds : a.ended > b.ended;
    });
    double surviving = 1;
    size_t atRisk = sorted.size();
    for (size_t i = 0; i < sorted.size();) {
        double t = sorted[i].seconds;
        size_t ended = 0, leaving = 0;
        for (; i < sorted.size() && sorted[i].seconds == t; ++i, ++leaving) ended += sorted[i].ended;
        if (ended > 0) {
            // Each step multiplies by the share of rounds at risk that got past t. With ends at 10
            // and 30 and a censored round at 20, the curve goes 1, 2/3, 0, as one round is left at
            // 30.
            surviving *= 1 - double(ended) / double(atRisk);
            curve.steps.push_back({t, surviving});
        }
        // Censored rounds leave here too, but only after the step at t has counted them as at
        // risk.
        atRisk -= leaving;
        curve.lastSeen = t;
    }
    return curve;
}

std::optional<double> SurvivalCurve::Median() const {
    for (const Step& s : steps)
        if (s.surviving <= 0.5) return s.seconds;
    return std::nullopt;
}

SurvivalMedian SurvivalMedian::Of(const std::vector<SurvivalTime>& times, uint64_t seed) {
    SurvivalMedian out;
    // With no rounds all three values stay empty, and nothing is resampled.
    if (times.empty()) return out;
    out.median = SurvivalCurve::KaplanMeier(times).Median();
    // A median past every round's end sorts above every seen one.
    auto resampled = BalanceStats::Resampled(times.size(), seed, [&](const std::vector<size_t>& pick) {
        std::vector<SurvivalTime> sample;
        sample.reserve(pick.size());
        for (size_t i : pick) sample.push_back(times[i]);
        auto m = SurvivalCurve::KaplanMeier(sample).Median();
        return m ? *m : BalanceStats::kBeyond;
    });
    auto [low, high] = BalanceStats::PercentileInterval(resampled);
    if (low < BalanceStats::kBeyond) out.low = low;
    if (high < BalanceStats::kBeyond) out.high = high;
    return out;
}

}  // namespace tools
