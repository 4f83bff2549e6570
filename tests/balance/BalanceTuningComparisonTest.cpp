// Two tables held against each other, loadout by loadout: a shift beyond the
// spread is marked, the same rounds again are not.
#include <gtest/gtest.h>

#include <string>

#include "balance/BalanceTestTools.h"
#include "tools/balance/BalanceTuningComparison.h"

using namespace tools;
using namespace balance_test;

namespace {

BalancePlan PlanWith(const char* hash) {
    BalancePlan plan;
    plan.baseSeed = 3;
    plan.roundsEach = 20;
    plan.tuningHash = hash;
    for (const char* name : {"none", "regen"}) plan.loadouts.push_back(BalanceLoadout::Find(name));
    plan.arenas = {1};
    return plan;
}

}  // namespace

TEST(BalanceTuningComparison, MarksOnlyTheLoadoutTheTableMoved) {
    BalancePlan base = PlanWith("aaaa"), tuned = PlanWith("bbbb");
    auto a = PlayedRounds(base, {}), b = PlayedRounds(tuned, {{"regen", 2000}});
    std::string page = BalanceTuningComparison::Markdown({&base, &a, "base"}, {&tuned, &b, "tuned"});
    EXPECT_TRUE(Has(RowOf(page, "regen"), "| 1095 | 3095 | +183% | <0.001 ✱ |")) << page;
    EXPECT_TRUE(Has(RowOf(page, "none"), "| 1095 | 1095 | +0% | 1.000 |")) << page;
    EXPECT_TRUE(Has(page, "`base` (aaaa) and `tuned` (bbbb)")) << page;
    EXPECT_TRUE(Has(page, "[tuned](tuned/report.md)")) << page;
}
