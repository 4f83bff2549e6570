#pragma once
// A balance run handed to a job runner: the plan in plan.json, one shell
// command per round in commands.txt, and, once the rounds have played, what
// they printed in output/ read back into rounds. Each command brackets its
// round's output between "Balance round N" and "Balance round N exit CODE",
// so the output may come back in any order and in any number of files.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tools/balance/BalancePlan.h"
#include "tools/balance/BalanceRound.h"

namespace tools {

struct BalancePlanFolder {
    std::string folder;

    // Writes plan.json and commands.txt (made when missing); false with `error`.
    bool Write(const BalancePlan& plan, std::chrono::seconds timeout, std::string& error) const;
    // The plan that Write wrote, or none with `error`.
    std::optional<BalancePlan> ReadPlan(std::string& error) const;
    // Judges every round by its output in output/. A round with no whole
    // output there is not started; false with `error` when output/ cannot be read.
    bool ReadResults(std::vector<BalanceRound>& rounds, std::string& error) const;

    // The shell command that plays round `number` (from 1) of a plan.
    static std::string Command(const BalanceRound& round, size_t number, const std::string& program,
                               std::chrono::seconds timeout);
};

}  // namespace tools
