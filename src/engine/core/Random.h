#pragma once
// Random whole numbers from one seeded generator per run, so a run with the same
// seed and the same inputs repeats exactly.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    // A whole number between the bounds, the first included and the second
    // excluded, also when the first is the larger: (400, 301) gives 302..400.
    // Equal bounds give that bound.
    int Range(int first, int second);

    // Uniform in [0, 1).
    double Unit();

    // The generator's whole state as text (its 312 words, then how many of
    // them are spent), and back: a run picked up from the middle draws what
    // the whole run would, whichever standard library either was built
    // with. SetState is false, and changes nothing, on a text that is not
    // such a state.
    std::string State() const;
    bool SetState(std::string_view text);

    // The next raw draw: the 64-bit Mersenne Twister, the same numbers as
    // std::mt19937_64 from the same seed. Our own, because each standard
    // library writes that one's state in a form of its own.
    uint64_t Next();
    // A uniform random bit generator, for the standard distributions.
    using result_type = uint64_t;
    static constexpr uint64_t min() { return 0; }
    static constexpr uint64_t max() { return ~uint64_t(0); }
    uint64_t operator()() { return Next(); }

private:
    static constexpr size_t kWords = 312;
    uint64_t Below(uint64_t n);  // uniform in [0, n), n > 0
    std::array<uint64_t, kWords> words_{};
    size_t spent_ = kWords;
};

}  // namespace engine
