#pragma once
// One round as the headless summary line "Round: arena 1, score ..." tells it.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tools {

struct BalanceRoundLine {
    enum class Ending { Hit, FellOut, TimeUp, Blast };

    int arena = 0;
    int score = 0;
    std::array<int, 4> kills{};  // kinds A..D
    int coinsGained = 0;
    double timeAlive = 0;
    double gameTime = 0;
    int downs = 0;
    uint64_t frames = 0;
    Ending ending = Ending::TimeUp;

    // The first summary line in a run's output, if there is a sound one.
    static std::optional<BalanceRoundLine> Find(std::string_view output);
    static std::optional<BalanceRoundLine> Parse(std::string_view line);
};

}  // namespace tools
