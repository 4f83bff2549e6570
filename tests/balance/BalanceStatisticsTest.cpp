// The report's uncertainty: rank tests, Holm's correction, survival with
// rounds cut off at their end, and the bootstrap, against values worked out
// by hand (the same as the usual statistics packages give).
#include <gtest/gtest.h>

#include <vector>

#include "tools/balance/BalanceSignificance.h"
#include "tools/balance/BalanceStats.h"
#include "tools/balance/BalanceSurvival.h"

using tools::BalanceSignificance;
using tools::BalanceStats;
using tools::SurvivalCurve;
using tools::SurvivalMedian;
using tools::SurvivalTime;

TEST(BalanceSignificance, RankSumMatchesWorkedValues) {
    struct Case {
        std::vector<double> a, b;
        double p;
    } cases[] = {
        {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, 0.0121858},  // apart, no ties
        {{6, 7, 8, 9, 10}, {1, 2, 3, 4, 5}, 0.0121858},  // two-sided
        {{1, 2, 2, 3}, {2, 3, 3, 4}, 0.1720337},         // ties shrink the variance
        {{5, 5, 5}, {5, 5}, 1},                          // nothing to rank
        {{}, {1, 2}, 1},
    };
    for (const auto& c : cases) EXPECT_NEAR(BalanceSignificance::RankSumP(c.a, c.b), c.p, 1e-6);
}

TEST(BalanceSignificance, LogRankTakesCensoredRoundsForWhatTheyAre) {
    // Side a ends at 1 s and 2 s; side b ends at 3 s and is still up at 4 s.
    std::vector<SurvivalTime> a = {{1, true}, {2, true}}, b = {{3, true}, {4, false}};
    EXPECT_NEAR(BalanceSignificance::LogRankP(a, b), 0.0895551, 1e-6);
    // Every round still up at the cap: nothing tells the sides apart.
    std::vector<SurvivalTime> capped = {{120, false}, {120, false}};
    EXPECT_EQ(BalanceSignificance::LogRankP(capped, capped), 1);
    EXPECT_EQ(BalanceSignificance::LogRankP({}, b), 1);
}

TEST(BalanceSignificance, HolmRaisesInOrderAndNeverLowers) {
    // Sorted 0.005, 0.01, 0.03, 0.04 take x4, x3, x2, x1, each at least the one before.
    std::vector<double> adjusted = BalanceSignificance::Holm({0.01, 0.04, 0.03, 0.005});
    std::vector<double> expected = {0.03, 0.06, 0.06, 0.02};
    ASSERT_EQ(adjusted.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(adjusted[i], expected[i], 1e-12) << i;
    EXPECT_EQ(BalanceSignificance::Holm({0.6, 0.9})[1], 1);  // capped at 1
    EXPECT_TRUE(BalanceSignificance::Holm({}).empty());
}

TEST(BalanceSignificance, RoundsNeededFollowsTheSizeOfTheDifference) {
    // Half a spread apart: 63 rounds a side for a t-test, widened by pi/3 for ranks.
    EXPECT_EQ(BalanceSignificance::RoundsNeeded(10, 20), 66);
    EXPECT_GT(BalanceSignificance::RoundsNeeded(5, 20), 4 * 66 - 4);
    EXPECT_EQ(BalanceSignificance::RoundsNeeded(0, 20), 0);
    EXPECT_EQ(BalanceSignificance::RoundsNeeded(10, 0), 0);
}

TEST(SurvivalCurve, KaplanMeierStepsOnlyWhereRoundsEnded) {
    // Ended at 1, still up at 2, ended at 3 and 4: 3/4, then half of those left.
    auto curve = SurvivalCurve::KaplanMeier({{3, true}, {1, true}, {4, true}, {2, false}});
    ASSERT_EQ(curve.steps.size(), 4u);
    EXPECT_DOUBLE_EQ(curve.steps[1].seconds, 1);
    EXPECT_DOUBLE_EQ(curve.steps[1].surviving, 0.75);
    EXPECT_DOUBLE_EQ(curve.steps[2].seconds, 3);
    EXPECT_DOUBLE_EQ(curve.steps[2].surviving, 0.375);
    EXPECT_DOUBLE_EQ(curve.steps[3].surviving, 0);
    EXPECT_EQ(curve.Median(), 3);
    EXPECT_DOUBLE_EQ(curve.lastSeen, 4);

    // A tie between an end and a cut-off: the cut-off round was still at risk.
    auto tie = SurvivalCurve::KaplanMeier({{5, true}, {5, false}});
    EXPECT_DOUBLE_EQ(tie.steps.back().surviving, 0.5);

    // Most rounds reached the cap: the median lies beyond it, not at it.
    EXPECT_FALSE(SurvivalCurve::KaplanMeier({{120, false}, {120, false}, {40, true}}).Median());
}

TEST(SurvivalMedian, IntervalIsOpenWhereResamplesPassTheCap) {
    std::vector<SurvivalTime> mostlyUp;
    for (int i = 0; i < 20; ++i) mostlyUp.push_back({i < 9 ? 30.0 + i : 120.0, i < 9});
    auto m = SurvivalMedian::Of(mostlyUp, 7);
    EXPECT_FALSE(m.median);  // 11 of 20 were still up
    ASSERT_TRUE(m.low);
    EXPECT_GE(*m.low, 30);
    EXPECT_FALSE(m.high);
}

TEST(BalanceStats, MedianIntervalRepeatsAndCoversTheMedian) {
    std::vector<double> values;
    for (int i = 1; i <= 100; ++i) values.push_back(i);
    auto [low, high] = BalanceStats::MedianInterval(values, 42);
    EXPECT_EQ(BalanceStats::MedianInterval(values, 42), std::make_pair(low, high));
    // The median of 100 even steps moves by about a tenth of the range.
    EXPECT_GT(low, 38);
    EXPECT_LT(low, 50.5);
    EXPECT_GT(high, 50.5);
    EXPECT_LT(high, 63);
    EXPECT_EQ(BalanceStats::MedianInterval({7, 7, 7}, 1), std::make_pair(7.0, 7.0));
    EXPECT_EQ(BalanceStats::Of({1, 2, 3, 4}).standardDeviation, BalanceStats::Of({11, 12, 13, 14}).standardDeviation);
}
