#pragma once
// What a set of values looks like: its mean and the five numbers of a box
// plot, with whiskers at the last values within 1.5 box lengths.
#include <cstddef>
#include <vector>

namespace app {

struct BalanceStats {
    size_t count = 0;
    double mean = 0;
    double min = 0, max = 0;
    double q1 = 0, median = 0, q3 = 0;  // quartiles between neighbouring values
    double lowWhisker = 0, highWhisker = 0;

    // All zero for no values.
    static BalanceStats Of(std::vector<double> values);
};

}  // namespace app
