// The balance run reads what the headless run prints: every summary the round
// report can write reads back the same, and lines it cannot trust are refused.
#include <gtest/gtest.h>

#include "tools/RoundReport.h"
#include "tools/balance/BalanceRoundLine.h"
#include "tools/balance/BalanceStats.h"

using tools::BalanceRoundLine;
using Ending = BalanceRoundLine::Ending;

// Checks the text link between a round and the balance tables: RoundReport writes a RoundSummary
// as a line, Find picks that line out of the surrounding output, and the values read back are
// compared field by field. Parse is then given single lines that are incomplete or contradict
// themselves and must return nothing for them. The last test pins the quartiles and whiskers that
// BalanceStats::Of works out from plain numbers.
TEST(BalanceRoundLine, ReadsBackEverySummaryTheRoundReportWrites) {
    struct Case {
        const char* state;
        int downs;
        const char* lastDown;
        Ending ending;
    } cases[] = {
        {"dead", 2, "hit", Ending::Hit},     {"dead", 1, "fell out", Ending::FellOut},
        {"dead", 1, "blast", Ending::Blast}, {"alive", 0, "none", Ending::TimeUp},
        {"down", 1, "hit", Ending::TimeUp},
    };
    for (const auto& c : cases) {
        tools::RoundSummary s;
        s.arena = 3;
        s.score = 12900;
        s.kills = {20, 5, 3, 7};
        s.coinsAtStart = 40;
        // What is read back is the gain, not the total: 139 - 40 = 99.
        s.coins = 139;
        s.timeAlive = 97.34;
        // Times come back with one decimal. The double nearest to 99.55 lies just below it, so the
        // result is 99.5 and not 99.6.
        s.gameTime = 99.55;
        s.frames = 6180;
        s.state = c.state;
        s.downs = c.downs;
        s.lastDown = c.lastDown;
        std::string output = "Headless run: scene 3\nRound: " + tools::RoundReport().Describe(s) + "\nSimulation\n";
        auto line = BalanceRoundLine::Find(output);
        ASSERT_TRUE(line) << output;
        EXPECT_EQ(line->arena, 3);
        EXPECT_EQ(line->score, 12900);
        EXPECT_EQ(line->kills, (std::array<int, 4>{20, 5, 3, 7}));
        EXPECT_EQ(line->coinsGained, 99);
        EXPECT_NEAR(line->timeAlive, 97.3, 1e-9);
        EXPECT_NEAR(line->gameTime, 99.5, 1e-9);
        EXPECT_EQ(line->downs, c.downs);
        // A player still down at the end counts as TimeUp although the last down was a hit: the
        // state is weighed before lastDown.
        EXPECT_EQ(line->ending, c.ending) << output;
    }
}

TEST(BalanceRoundLine, RefusesLinesItCannotTrust) {
    const char* good =
        "Round: arena 1, score 10, kills A 1 B 0 C 0 D 0, coins 3 (+3), time alive 5.0 s of 6.0 s, "
        "360 frames, player dead, downs 1, last down hit";
    // The control for the refusals below. The first three bad lines each differ from it in one
    // place (no downs part, an unknown state, a dead player whose last down is none), so that
    // difference must be what refuses them.
    ASSERT_TRUE(BalanceRoundLine::Parse(good));
    const char* bad[] = {
        "Round: arena 1, score 10, kills A 1 B 0 C 0 D 0, coins 3 (+3), time alive 5.0 s of 6.0 s, 360 frames, "
        "player dead",
        "Round: arena 1, score 10, kills A 1 B 0 C 0 D 0, coins 3 (+3), time alive 5.0 s of 6.0 s, 360 frames, "
        "player resting, downs 1, last down hit",
        "Round: arena 1, score 10, kills A 1 B 0 C 0 D 0, coins 3 (+3), time alive 5.0 s of 6.0 s, 360 frames, "
        "player dead, downs 1, last down none",
        "Round: arena one, score 10",
        "",
    };
    for (const char* line : bad) EXPECT_FALSE(BalanceRoundLine::Parse(line)) << line;
    EXPECT_FALSE(BalanceRoundLine::Find("Slowmo Arena 0.1.0, seed 1\nHeadless run: scene 1\n"));
}

TEST(BalanceStats, BoxesFollowTheValues) {
    // The expected quartiles lie between sorted neighbours at place q * (n - 1): for four values
    // q1 sits at 0.25 * 3 = 0.75, which gives 1.75. In the last row the box is 2.5 high, and 1.5
    // times that above 4.75 reaches 8.5, so 5 is in and 100 is out.
    struct Case {
        std::vector<double> values;
        double mean, q1, median, q3, lowWhisker, highWhisker;
    } cases[] = {
        {{}, 0, 0, 0, 0, 0, 0},
        {{7}, 7, 7, 7, 7, 7, 7},
        {{4, 1, 3, 2}, 2.5, 1.75, 2.5, 3.25, 1, 4},
        // 100 lies far beyond the box: the whisker stops at 5, the largest value within reach.
        {{1, 2, 3, 4, 5, 100}, 19.1666666667, 2.25, 3.5, 4.75, 1, 5},
    };
    for (const auto& c : cases) {
        auto s = tools::BalanceStats::Of(c.values);
        EXPECT_EQ(s.count, c.values.size());
        EXPECT_NEAR(s.mean, c.mean, 1e-6);
        EXPECT_NEAR(s.q1, c.q1, 1e-9);
        EXPECT_NEAR(s.median, c.median, 1e-9);
        EXPECT_NEAR(s.q3, c.q3, 1e-9);
        EXPECT_NEAR(s.lowWhisker, c.lowWhisker, 1e-9);
        EXPECT_NEAR(s.highWhisker, c.highWhisker, 1e-9);
    }
}
