#pragma once
// What a set of values looks like: its mean and the five numbers of a box
// plot, with whiskers at the last values within 1.5 box lengths; and how sure
// its median is, by the bootstrap.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace tools {

struct BalanceStats {
    size_t count = 0;
    double mean = 0;
    double standardDeviation = 0;  // of the sample (n - 1)
    double min = 0, max = 0;
    double q1 = 0, median = 0, q3 = 0;  // quartiles between neighbouring values
    double lowWhisker = 0, highWhisker = 0;

    // All zero for no values.
    static BalanceStats Of(std::vector<double> values);

    // Resamplings of the bootstrap: enough that the interval's ends move by
    // well under a round's worth between seeds.
    static constexpr int kResamples = 2000;
    // Stands for a statistic beyond anything the rounds saw.
    static constexpr double kBeyond = std::numeric_limits<double>::infinity();

    // The percentile bootstrap's 95% interval of the median; the same values
    // and seed give the same interval on every machine.
    static std::pair<double, double> MedianInterval(const std::vector<double>& values, uint64_t seed);
    // `statistic` of kResamples samples of `count` indices drawn with
    // replacement, from a generator of our own so that reports repeat.
    static std::vector<double> Resampled(size_t count, uint64_t seed,
                                         const std::function<double(const std::vector<size_t>&)>& statistic);
    // The 2.5% and 97.5% points of a bootstrap's statistics.
    static std::pair<double, double> PercentileInterval(std::vector<double> statistics);
};

}  // namespace tools
