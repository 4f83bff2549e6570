#include "tools/balance/BalancePlan.h"

namespace tools {

namespace {

// A well-mixed 64-bit step, so neighbouring rounds get unrelated seeds.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

uint64_t BalancePlan::RoundSeed(uint64_t baseSeed, int arena, int index) {
    uint64_t x = Mix(Mix(baseSeed) ^ uint64_t(arena));
    // Kept below 2^53, like the game's own seeds, for tools that read numbers as doubles.
    return Mix(x ^ uint64_t(index)) & ((uint64_t(1) << 53) - 1);
}

std::vector<BalanceRound> BalancePlan::Rounds() const {
    std::vector<BalanceRound> rounds;
    for (const BalanceLoadout* loadout : loadouts)
        for (int arena : arenas)
            for (int i = 0; i < roundsEach; ++i) {
                BalanceRound r;
                r.loadout = loadout;
                r.arena = arena;
                r.index = i;
                r.seed = RoundSeed(baseSeed, arena, i);
                r.roundSeconds = roundSeconds;
                r.pilot = pilot;
                r.adFillRate = adFillRate;
                r.tuning = tuning;
                rounds.push_back(std::move(r));
            }
    return rounds;
}

}  // namespace tools
