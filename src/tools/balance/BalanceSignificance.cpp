/*
 * Computes p-values for the difference between two sets of rounds, corrects them for several
 * comparisons, and estimates how many rounds a comparison needs. Both tests reduce their data to a
 * distance from what chance would give, divide it by its standard deviation and pass that to
 * NormalP. A p of 1 stands for data that cannot show a difference.
 */
#include "tools/balance/BalanceSignificance.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tools {

namespace {

// Two-sided p of a standard normal value.
double NormalP(double z) {
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

}  // namespace

double BalanceSignificance::RankSumP(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty()) return 1;
    struct Value {
        double v;
        bool fromA;
    };
    std::vector<Value> all;
    for (double v : a) all.push_back({v, true});
    for (double v : b) all.push_back({v, false});
    std::sort(all.begin(), all.end(), [](const Value& x, const Value& y) { return x.v < y.v; });
    double n1 = double(a.size()), n2 = double(b.size()), n = n1 + n2;
    double rankSumA = 0, ties = 0;
    for (size_t i = 0; i < all.size();) {
        size_t j = i;
        while (j < all.size() && all[j].v == all[i].v) ++j;
        // Equal values share the mean of their ranks: two values tied for first place have i = 0
        // and j = 2, so each gets 1.5.
        double rank = (double(i) + double(j) + 1) / 2;  // mean of ranks i+1 .. j
        for (size_t k = i; k < j; ++k)
            if (all[k].fromA) rankSumA += rank;
        double t = double(j - i);
        // Ties shrink the variance. An untied value adds 0 and a pair adds 6; four equal values
        // add 60, which brings the variance of two against two to 0.
        ties += t * t * t - t;
        i = j;
    }
    double u = rankSumA - n1 * (n1 + 1) / 2;
    double mean = n1 * n2 / 2;
    double variance = n1 * n2 / 12 * ((n + 1) - ties / (n * (n - 1)));
    if (!(variance > 0)) return 1;  // every value the same
    // Continuity correction: U moves in steps of one half at most.
    double shift = std::max(0.0, std::fabs(u - mean) - 0.5);
    return NormalP(shift / std::sqrt(variance));
}

double BalanceSignificance::LogRankP(const std::vector<SurvivalTime>& a, const std::vector<SurvivalTime>& b) {
    if (a.empty() || b.empty()) return 1;
    std::vector<double> times;
    for (const auto* side : {&a, &b})
        for (const SurvivalTime& t : *side)
            if (t.ended) times.push_back(t.seconds);
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    double observedMinusExpected = 0, variance = 0;
    // At each time when a round ended, compares A's endings with its share of those still running.
    // Rounds cut off at that very time still count as running. With A ending at 1 and B at 2, time
    // 1 gives 1 - 1/2 = 0.5 and a variance of 0.25, time 2 adds nothing, and so z is 1.
    for (double t : times) {
        double atRiskA = 0, atRiskB = 0, endedA = 0, endedB = 0;
        for (const SurvivalTime& s : a) {
            atRiskA += s.seconds >= t;
            endedA += s.ended && s.seconds == t;
        }
        for (const SurvivalTime& s : b) {
            atRiskB += s.seconds >= t;
            endedB += s.ended && s.seconds == t;
        }
        double atRisk = atRiskA + atRiskB, ended = endedA + endedB;
        observedMinusExpected += endedA - ended * atRiskA / atRisk;
        // A lone remaining round has no variance to add, and the division would be 0 by 0.
        if (atRisk > 1) variance += ended * (atRiskA / atRisk) * (atRiskB / atRisk) * (atRisk - ended) / (atRisk - 1);
    }
    if (!(variance > 0)) return 1;
    return NormalP(observedMinusExpected / std::sqrt(variance));
}

std::vector<double> BalanceSignificance::Holm(const std::vector<double>& p) {
    std::vector<size_t> order(p.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return p[x] < p[y]; });
    std::vector<double> adjusted(p.size());
    double highest = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        // The smallest p is multiplied by the number of comparisons, the next by one less, and so
        // on. The running maximum keeps the order: 0.01, 0.03 and 0.04 become 0.03, 0.06 and 0.06,
        // not 0.04.
        highest = std::max(highest, std::min(1.0, double(order.size() - k) * p[order[k]]));
        adjusted[order[k]] = highest;
    }
    return adjusted;
}

int BalanceSignificance::RoundsNeeded(double difference, double spread) {
    // The negated tests turn away NaN as well as zero and negative values, so pass the size of the
    // difference without its sign.
    if (!(difference > 0) || !(spread > 0)) return 0;
    constexpr double kBothTails5 = 1.959964, kPower80 = 0.841621;
    constexpr double kPi = 3.14159265358979;
    // A difference equal to the spread gives 16.4, so 17 rounds a side; half that difference needs
    // four times as many, 66.
    double n = 2 * std::pow((kBothTails5 + kPower80) * spread / difference, 2) * kPi / 3;
    return int(std::ceil(n));
}

}  // namespace tools
