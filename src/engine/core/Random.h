#pragma once
// Random whole numbers from one seeded generator per run, so a run with the same
// seed and the same inputs repeats exactly.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }

    // A whole number between the bounds, the first included and the second
    // excluded, also when the first is the larger: (400, 301) gives 302..400.
    // Equal bounds give that bound.
    int Range(int first, int second);

    // Uniform in [0, 1).
    double Unit();

    // The generator's whole state as text, and back: a run picked up from
    // the middle draws what the whole run would. SetState is false, and
    // changes nothing, on a text that is not such a state.
    std::string State() const;
    bool SetState(std::string_view text);

private:
    uint64_t Below(uint64_t n);  // uniform in [0, n), n > 0
    std::mt19937_64 gen_;
};

}  // namespace engine
