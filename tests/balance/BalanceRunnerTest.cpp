// The balance runner and report against a stand-in for the game that
// crashes, hangs, fails or says nothing for some loadouts: every such round
// is reported for what it was, and the others still make the tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>

#include "balance/BalanceTestTools.h"
#include "tools/balance/BalancePlan.h"
#include "tools/balance/BalanceReport.h"
#include "tools/balance/BalanceRunner.h"

using namespace tools;
using namespace balance_test;

namespace {

// Runs real child processes through BalanceRunner, with a shell script in place of the game, and
// follows each round from plan to outcome to the markdown report. The script picks its behaviour
// from the --loadout argument; the spaces in its patterns keep regen from matching
// doubleJump+regen. A loadout with no case of its own falls through to the last echo and plays a
// proper round in arena 2. The other tests cover a program that cannot be started and the seeds a
// plan hands out.
constexpr const char* kStandIn = R"(#!/bin/sh
ulimit -c 0
case " $* " in
  *" --loadout regen "*) kill -SEGV $$ ;;
  *" --loadout explosionBullet "*) exec sleep 30 ;;
  *" --loadout doubleJump "*) echo "Slowmo Arena"; echo "no round today"; exit 0 ;;
  *" --loadout doubleJump+regen "*) echo "Cannot start"; exit 3 ;;
  *" --loadout doubleJump+explosionBullet "*)
    echo "Round: arena 1, score 5, kills A 0 B 0 C 0 D 0, coins 0 (+0), time alive 1.0 s of 1.0 s, 60 frames, player dead, downs 1, last down hit"
    exit 0 ;;
esac
echo "Round: arena 2, score 1200, kills A 3 B 1 C 0 D 2, coins 7 (+7), time alive 40.0 s of 41.0 s, 2460 frames, player dead, downs 1, last down fell out"
)";

// Plans two rounds of each loadout in arena 2, the arena named in the script's last line; with
// another arena here that summary would be refused too. The plan keeps pointers to the loadouts,
// not copies.
BalancePlan PlanFor(const std::string& program) {
    BalancePlan plan;
    plan.baseSeed = 11;
    plan.roundsEach = 2;
    for (const auto& l : BalanceLoadout::All()) plan.loadouts.push_back(&l);
    plan.arenas = {2};
    plan.program = program;
    return plan;
}

}  // namespace

TEST(BalanceRunner, RoundsThatDoNotPlayOutAreReportedAndTheRestCount) {
    TempFolder t;
    std::string program = t.path() + "/stand-in";
    // The temporary stream closes at the end of this statement, so the script is complete on disk,
    // and no longer open for writing, before it is run.
    std::ofstream(program) << kStandIn;
    // A file made by ofstream has no execute permission, and without it the rounds could not
    // start.
    chmod(program.c_str(), 0700);

    BalancePlan plan = PlanFor(program);
    std::vector<BalanceRound> rounds = plan.Rounds();
    // Six loadouts, one arena, two rounds each. A new loadout changes this count and needs an
    // entry in `expected`, where at() throws for an unknown name.
    ASSERT_EQ(rounds.size(), 12u);
    size_t reported = 0;
    // The 300 ms limit must stay far below the script's 30 s sleep and yet leave time for a shell
    // to start and echo. The callback has to come for failed rounds as well, hence the count.
    BalanceRunner{program, 4, std::chrono::milliseconds(300)}.Play(rounds, [&](const BalanceRound&) { ++reported; });
    EXPECT_EQ(reported, rounds.size());

    const std::map<std::string, std::string> expected = {
        {"none", "played"},
        {"doubleJump", "no round summary"},
        {"regen", "crashed (signal 11)"},
        {"explosionBullet", "timed out"},
        {"doubleJump+regen", "failed (exit code 3)"},
        // Its summary is of another arena than the one asked for.
        {"doubleJump+explosionBullet", "no round summary"},
    };
    for (const auto& r : rounds) {
        std::string name(r.loadout->name);
        EXPECT_EQ(r.OutcomeText(), expected.at(name)) << name;
        if (name == "none") {
            EXPECT_EQ(r.line.score, 1200);
            EXPECT_EQ(r.line.ending, BalanceRoundLine::Ending::FellOut);
        }
        if (name == "doubleJump") {
            EXPECT_TRUE(Has(r.problem, "no round today")) << r.problem;
        }
    }

    std::string report = BalanceReport(plan, rounds).Markdown();
    // Of the 12 rounds just the two of `none` count; the other five loadouts lose both of theirs.
    EXPECT_TRUE(Has(report, "2 played out; 10 did not (listed below).")) << report;
    // Both rounds are identical, so the intervals close to a point. Coins are given per minute of
    // game time, not of time alive: 7 * 60 / 41 = 10.2. The 2 near the end is both rounds falling
    // out.
    EXPECT_TRUE(Has(report,
                    "| none | 100 | 2 | **1200** (1200–1200) | base |  | 40.0 s (40–40) | base |  | 3.0 | 1.0 | 0.0 | "
                    "2.0 | 10.2 | 0 | 0 | 2 | 0 |"))
        << report;
    EXPECT_TRUE(Has(report, "| regen | 50 | 0 of 2 |")) << report;
    EXPECT_TRUE(Has(report, "- regen, arena 2, round 2: crashed (signal 11). `")) << report;
    EXPECT_TRUE(Has(report, "- explosionBullet, arena 2, round 1: timed out. `")) << report;
    EXPECT_TRUE(Has(report, "  no round today\n")) << report;
}

TEST(BalanceRunner, AProgramThatCannotStartLeavesEveryRoundNotStarted) {
    BalancePlan plan = PlanFor("/nonexistent/slowmo-arena");
    // Keeps the first loadout, `none`, whose row must still appear in the report with 0 of 2
    // rounds.
    plan.loadouts.resize(1);
    std::vector<BalanceRound> rounds = plan.Rounds();
    BalanceRunner{plan.program, 2, std::chrono::milliseconds(1000)}.Play(rounds);
    for (const auto& r : rounds) {
        EXPECT_EQ(r.outcome, BalanceRound::Outcome::NotStarted);
        EXPECT_TRUE(Has(r.problem, "cannot start '/nonexistent/slowmo-arena'")) << r.problem;
    }
    EXPECT_TRUE(Has(BalanceReport(plan, rounds).Markdown(), "| none | 100 | 0 of 2 |"));
}

TEST(BalanceRunner, SeedsAreSharedByLoadoutsAndDifferByRoundAndArena) {
    // The arguments are base seed, arena and round index. The loadout is not among them, so round
    // k in an arena has the same seed for each loadout, and a difference in score is not down to
    // the seed.
    uint64_t first = BalancePlan::RoundSeed(5, 1, 0);
    EXPECT_NE(first, BalancePlan::RoundSeed(5, 1, 1));
    EXPECT_NE(first, BalancePlan::RoundSeed(5, 2, 0));
    EXPECT_NE(first, BalancePlan::RoundSeed(6, 1, 0));
    BalancePlan plan = PlanFor("x");
    for (const auto& r : plan.Rounds()) EXPECT_EQ(r.seed, BalancePlan::RoundSeed(11, 2, r.index));
}
