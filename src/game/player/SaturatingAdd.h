#pragma once
// Coin and score sums stop at the 32-bit limits instead of wrapping around.
#include <cstdint>
#include <limits>

namespace game {

inline int32_t SaturatingAdd(int32_t a, int64_t b) {
    int64_t sum = int64_t(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}

}  // namespace game
