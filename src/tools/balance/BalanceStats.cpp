#include "tools/balance/BalanceStats.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace tools {

namespace {

// The value a share `p` of the way through sorted values, between neighbours.
double Quantile(const std::vector<double>& sorted, double p) {
    double at = p * double(sorted.size() - 1);
    size_t below = size_t(at);
    if (below + 1 >= sorted.size()) return sorted.back();
    double t = at - double(below);
    // Equal neighbours give themselves, infinite ones included.
    if (sorted[below] == sorted[below + 1]) return sorted[below];
    return sorted[below] + t * (sorted[below + 1] - sorted[below]);
}

}  // namespace

BalanceStats BalanceStats::Of(std::vector<double> values) {
    BalanceStats s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.count = values.size();
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    if (values.size() > 1) {
        double squares = 0;
        for (double v : values) squares += (v - s.mean) * (v - s.mean);
        s.standardDeviation = std::sqrt(squares / double(values.size() - 1));
    }
    s.min = values.front();
    s.max = values.back();
    s.q1 = Quantile(values, 0.25);
    s.median = Quantile(values, 0.5);
    s.q3 = Quantile(values, 0.75);
    double reach = 1.5 * (s.q3 - s.q1);
    s.lowWhisker = *std::lower_bound(values.begin(), values.end(), s.q1 - reach);
    s.highWhisker = *(std::upper_bound(values.begin(), values.end(), s.q3 + reach) - 1);
    return s;
}

std::vector<double> BalanceStats::Resampled(size_t count, uint64_t seed,
                                            const std::function<double(const std::vector<size_t>&)>& statistic) {
    std::vector<double> out;
    if (count == 0) return out;
    // mt19937_64's sequence is fixed by the standard; the distributions are
    // not, so indices are taken from its raw output (the bias of the modulo is
    // below 1e-15 for any count of rounds).
    std::mt19937_64 draw(seed);
    std::vector<size_t> pick(count);
    out.reserve(kResamples);
    for (int r = 0; r < kResamples; ++r) {
        for (size_t& i : pick) i = size_t(draw() % count);
        out.push_back(statistic(pick));
    }
    return out;
}

std::pair<double, double> BalanceStats::PercentileInterval(std::vector<double> statistics) {
    if (statistics.empty()) return {0, 0};
    std::sort(statistics.begin(), statistics.end());
    return {Quantile(statistics, 0.025), Quantile(statistics, 0.975)};
}

std::pair<double, double> BalanceStats::MedianInterval(const std::vector<double>& values, uint64_t seed) {
    std::vector<double> sample(values.size());
    auto medians = Resampled(values.size(), seed, [&](const std::vector<size_t>& pick) {
        for (size_t i = 0; i < pick.size(); ++i) sample[i] = values[pick[i]];
        std::sort(sample.begin(), sample.end());
        return Quantile(sample, 0.5);
    });
    return PercentileInterval(std::move(medians));
}

}  // namespace tools
