#pragma once
// Survival when rounds have an end: a player still up when the round's time
// ran out survived at least that long (censored), so a plain median of times
// alive would count the cap as if the player fell there. Kaplan-Meier's
// estimate takes censored rounds for what they are.
#include <cstdint>
#include <optional>
#include <vector>

namespace tools {

struct SurvivalTime {
    double seconds = 0;
    bool ended = false;  // went down for good before the round's time was up
};

struct SurvivalCurve {
    struct Step {
        double seconds;
        double surviving;  // share of rounds still up just after `seconds`
    };
    std::vector<Step> steps;  // from {0, 1}, one step per time a round ended
    double lastSeen = 0;      // the longest time of any round, ended or not

    static SurvivalCurve KaplanMeier(const std::vector<SurvivalTime>& times);
    // The first time at which half the rounds have ended; none when more than
    // half were still up at their end.
    std::optional<double> Median() const;
};

struct SurvivalMedian {
    std::optional<double> median;
    // The bootstrap 95% interval; an end is empty where resampled medians lie
    // beyond what the rounds saw.
    std::optional<double> low, high;

    static SurvivalMedian Of(const std::vector<SurvivalTime>& times, uint64_t seed);
};

}  // namespace tools
