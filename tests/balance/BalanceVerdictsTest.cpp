// Verdicts read off two pilots: settled only where the stronger finds a
// difference and the other leans the same way, flagged where they disagree.
#include <gtest/gtest.h>

#include <string>

#include "balance/BalanceTestTools.h"
#include "tools/balance/BalanceVerdicts.h"

using namespace tools;
using namespace balance_test;

namespace {

BalancePlan PlanOf(const char* pilot) {
    BalancePlan plan;
    plan.baseSeed = 3;
    plan.roundsEach = 20;
    plan.pilot = pilot;
    for (const char* name : {"none", "regen", "doubleJump", "explosionBullet"})
        plan.loadouts.push_back(BalanceLoadout::Find(name));
    plan.arenas = {2};
    return plan;
}

// Every round played, scored `base` plus `shift` by loadout, with a spread
// over the rounds so that ranks tie nowhere.
std::vector<BalanceRound> Played(const BalancePlan& plan, int regen, int doubleJump, int explosion) {
    std::vector<BalanceRound> rounds = plan.Rounds();
    for (auto& r : rounds) {
        std::string name(r.loadout->name);
        int shift = name == "regen"             ? regen
                    : name == "doubleJump"      ? doubleJump
                    : name == "explosionBullet" ? explosion
                                                : 0;
        r.outcome = BalanceRound::Outcome::Played;
        r.line.arena = r.arena;
        r.line.score = 1000 + shift + r.index * 10;
        r.line.timeAlive = 50 + shift / 100.0 + r.index * 0.1;
        r.line.ending = BalanceRoundLine::Ending::Hit;
    }
    return rounds;
}

std::string RowOf(const std::string& page, const std::string& loadout) {
    size_t at = page.find("| " + loadout + " |");
    return at == std::string::npos ? "" : page.substr(at, page.find('\n', at) - at);
}

}  // namespace

TEST(BalanceVerdicts, SettledOnlyWhereBothPilotsLeanTheSameWay) {
    BalancePlan search = PlanOf("search"), rules = PlanOf("rules");
    // regen: both far higher; doubleJump: the first finds it higher, the
    // second finds it lower; explosionBullet: within the spread for both.
    auto a = Played(search, 2000, 2000, 20);
    auto b = Played(rules, 500, -2000, -20);
    std::string page = BalanceVerdicts::Markdown({&search, &a}, {&rules, &b});
    EXPECT_TRUE(Has(RowOf(page, "regen"), "| settled: higher |")) << page;
    EXPECT_TRUE(Has(RowOf(page, "doubleJump"), "| **the pilots disagree** |")) << page;
    EXPECT_TRUE(Has(RowOf(page, "explosionBullet"), "| no difference shown |")) << page;
    EXPECT_TRUE(Has(page, "The pilots disagree on 2 verdicts.")) << page;  // score and survival
    EXPECT_TRUE(Has(page, "[search](search/report.md)")) << page;
}
