#include "engine/core/Random.h"

#include <sstream>

namespace engine {

uint64_t Random::Below(uint64_t n) {
    // Rejection keeps the draw unbiased and the same on every standard library.
    uint64_t limit = ~uint64_t(0) - (~uint64_t(0) % n);
    uint64_t x;
    do {
        x = gen_();
    } while (x >= limit);
    return x % n;
}

int Random::Range(int first, int second) {
    if (first == second) return first;
    if (first < second) return first + int(Below(uint64_t(int64_t(second) - first)));
    // The first bound is the larger: it is included, the second excluded.
    return second + 1 + int(Below(uint64_t(int64_t(first) - second)));
}

double Random::Unit() {
    return double(gen_() >> 11) * (1.0 / 9007199254740992.0);
}

std::string Random::State() const {
    std::ostringstream out;
    out << gen_;
    return out.str();
}

bool Random::SetState(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::mt19937_64 read;
    in >> read;
    // Nothing may follow the state's numbers.
    if (in.fail() || !(in >> std::ws).eof()) return false;
    gen_ = read;
    return true;
}

}  // namespace engine
