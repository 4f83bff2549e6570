/*
 * Draws numbers from an array of words renewed in place once all are spent. Next hands out one
 * scrambled word a call, and the bounded and fractional draws go through it. The words and the
 * spent count are the whole state, so a state saved as text resumes the same sequence.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <charconv>

namespace engine {

void Random::Seed(uint64_t seed) {
    words_[0] = seed;
    for (size_t i = 1; i < kWords; ++i)
        words_[i] = 6364136223846793005ULL * (words_[i - 1] ^ (words_[i - 1] >> 62)) + i;
    spent_ = kWords;
}

uint64_t Random::Next() {
    constexpr size_t kMid = 156;
    constexpr uint64_t kMatrix = 0xB5026F5AA96619E9ULL, kUpper = 0xFFFFFFFF80000000ULL, kLower = 0x7FFFFFFFULL;
    if (spent_ >= kWords) {
        // Ascending order matters: from i = 156 on, the word mixed in wraps round to one already
        // renewed in this pass.
        for (size_t i = 0; i < kWords; ++i) {
            uint64_t x = (words_[i] & kUpper) | (words_[(i + 1) % kWords] & kLower);
            words_[i] = words_[(i + kMid) % kWords] ^ (x >> 1) ^ ((x & 1) ? kMatrix : 0);
        }
        spent_ = 0;
    }
    uint64_t x = words_[spent_++];
    x ^= (x >> 29) & 0x5555555555555555ULL;
    x ^= (x << 17) & 0x71D67FFFEDA60000ULL;
    x ^= (x << 37) & 0xFFF7EEE000000000ULL;
    x ^= x >> 43;
    return x;
}

std::string Random::State() const {
    std::string text;
    for (uint64_t w : words_) text += std::to_string(w) + ' ';
    return text + std::to_string(spent_);
}

bool Random::SetState(std::string_view text) {
    // Only digits and spaces are a state: the words, then how many are spent.
    if (text.find_first_not_of("0123456789 ") != std::string_view::npos) return false;
    // Parsed aside, so a text refused halfway leaves the generator as it was.
    std::array<uint64_t, kWords + 1> numbers{};
    size_t count = 0;
    for (size_t at = text.find_first_not_of(' '); at != std::string_view::npos; at = text.find_first_not_of(' ', at)) {
        size_t end = std::min(text.find(' ', at), text.size());
        if (count == numbers.size()) return false;
        auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, numbers[count++]);
        if (error != std::errc() || stop != text.data() + end) return false;
        at = end;
    }
    if (count != numbers.size() || numbers[kWords] > kWords) return false;
    std::copy_n(numbers.begin(), kWords, words_.begin());
    spent_ = size_t(numbers[kWords]);
    return true;
}

uint64_t Random::Below(uint64_t n) {
    // Rejection keeps the draw unbiased and the same on every standard library.
    uint64_t limit = ~uint64_t(0) - (~uint64_t(0) % n);
    // The limit is a multiple of n, so remainders come out equally often: for n = 10 the top six
    // values are drawn again.
    uint64_t x;
    do {
        x = Next();
    } while (x >= limit);
    return x % n;
}

int Random::Range(int first, int second) {
    // Equal bounds use up no draw, and Below would divide by 0 on them.
    if (first == second) return first;
    if (first < second) return first + int(Below(uint64_t(int64_t(second) - first)));
    // The first bound is the larger: it is included, the second excluded.
    return second + 1 + int(Below(uint64_t(int64_t(first) - second)));
}

double Random::Unit() {
    // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53.
    return double(Next() >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace engine
