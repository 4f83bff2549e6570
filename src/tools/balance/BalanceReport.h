#pragma once
// The report of a balance run, for a designer: report.md with a table per
// arena (a row per loadout) and SVG plots of scores, survival times and kills,
// rounds.csv with every round, summary.json with the tables' figures, and the
// command line that replays each round.
// The same rounds give the same files, byte for byte.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/balance/BalancePlan.h"
#include "tools/balance/BalanceRound.h"

namespace tools {

class BalanceReport {
public:
    BalanceReport(const BalancePlan& plan, const std::vector<BalanceRound>& rounds);

    std::string Markdown() const;
    std::string Csv() const;
    std::string ScoreSvg() const;
    std::string SurvivalSvg() const;
    std::string SurvivalCurvesSvg() const;
    std::string KillsSvg() const;
    // The tables' figures for scripts: per arena (0: all) and loadout, the
    // medians with their intervals, how rounds ended, frames and game time.
    std::string SummaryJson() const;

    // Writes every file into `folder` (made when missing); false with `error`.
    bool Write(const std::string& folder, std::string& error) const;

private:
    std::vector<const BalanceRound*> Played(const BalanceLoadout* loadout, int arena) const;  // arena 0: all
    std::string Table(int arena) const;
    uint64_t BootstrapSeed(int arena, size_t loadoutIndex) const;
    std::string FailedRounds() const;
    std::string EveryRound() const;

    const BalancePlan& plan_;
    const std::vector<BalanceRound>& rounds_;
};

}  // namespace tools
