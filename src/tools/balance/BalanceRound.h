#pragma once
// One round of a balance run: what it plays, how its process ended, and what
// its summary line said.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/balance/BalanceLoadout.h"
#include "tools/balance/BalanceProcess.h"
#include "tools/balance/BalanceRoundLine.h"

namespace tools {

struct BalanceRound {
    enum class Outcome { Played, Crashed, Failed, TimedOut, NoSummary, NotStarted };

    const BalanceLoadout* loadout = nullptr;
    int arena = 1;
    int index = 0;  // its number among the rounds of its loadout and arena
    uint64_t seed = 0;
    int roundSeconds = 0;    // the round's game time; 0: the game's default
    std::string pilot;       // the autopilot's pilot; empty: the game's default
    double adFillRate = -1;  // the simulated adverts' fill rate; below 0: no adverts fill
    std::string tuning;      // the designer's file of --tuning, or empty

    Outcome outcome = Outcome::NotStarted;
    int code = 0;         // the exit code or signal of a round that did not play out
    std::string problem;  // the end of its output, or why it could not start
    BalanceRoundLine line;

    // The options that play this round, with its progress in `dataDir`.
    std::vector<std::string> Arguments(const std::string& dataDir) const;
    // The whole command as a person would type it again in a shell, with a
    // fresh data folder of its own, or in the folder that the shell word
    // `dataDirWord` names (taken as it stands, such as "$d").
    std::string CommandLine(const std::string& program) const;
    std::string CommandLine(const std::string& program, const std::string& dataDirWord) const;
    // Judges the process that played it.
    void Take(const BalanceProcess& process);
    // "played", "crashed (signal 11)", "timed out", ...
    std::string OutcomeText() const;
    bool played() const { return outcome == Outcome::Played; }
};

}  // namespace tools
