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

}  // namespace

TEST(BalanceVerdicts, SettledOnlyWhereBothPilotsLeanTheSameWay) {
    BalancePlan search = PlanOf("search"), rules = PlanOf("rules");
    // regen: both far higher; doubleJump: the first finds it higher, the
    // second finds it lower; explosionBullet: within the spread for both.
    auto a = PlayedRounds(search, {{"regen", 2000}, {"doubleJump", 2000}, {"explosionBullet", 20}});
    auto b = PlayedRounds(rules, {{"regen", 500}, {"doubleJump", -2000}, {"explosionBullet", -20}});
    std::string page = BalanceVerdicts::Markdown({&search, &a}, {&rules, &b});
    EXPECT_TRUE(Has(RowOf(page, "regen"), "| settled: higher |")) << page;
    EXPECT_TRUE(Has(RowOf(page, "doubleJump"), "| **the pilots disagree** |")) << page;
    EXPECT_TRUE(Has(RowOf(page, "explosionBullet"), "| no difference shown |")) << page;
    EXPECT_TRUE(Has(page, "The pilots disagree on 2 verdicts.")) << page;  // score and survival
    EXPECT_TRUE(Has(page, "[search](search/report.md)")) << page;
}
