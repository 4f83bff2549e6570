// A planned balance run read back from what a job runner collected: rounds in
// any order and any file, cut off, crashed, timed out or run twice are each
// judged for what they were, and a plan that cannot be trusted is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "balance/BalanceTestTools.h"
#include "tools/balance/BalancePlanFolder.h"

using namespace tools;
using namespace balance_test;

namespace {

// Writes a plan folder, fills its output folder with what rounds might have printed, and checks
// the verdict on each round. The output is first written by hand, with every kind of ending, and
// then produced by running the folder's own commands through sh. In both cases Write comes first,
// then the output, then ReadResults fills in the rounds made from the plan. The last test feeds
// ReadPlan broken plans and looks for the reason in the error text.
const std::string kSummary =
    "Round: arena 2, score 1200, kills A 3 B 1 C 0 D 2, coins 7 (+7), time alive 40.0 s of 41.0 s, 2460 frames, "
    "player dead, downs 1, last down fell out\n";

// One loadout in one arena, six times, gives six rounds, so index 0 in the list is round 1.
BalancePlan SixRounds(const std::string& program) {
    BalancePlan plan;
    plan.baseSeed = 99;
    plan.roundsEach = 6;
    plan.roundSeconds = 600;
    plan.loadouts = {BalanceLoadout::Find("regen")};
    plan.arenas = {2};
    plan.program = program;
    return plan;
}

}  // namespace

TEST(BalancePlanFolder, EachRoundIsJudgedByItsOwnOutput) {
    TempFolder t;
    BalancePlanFolder folder{t.path() + "/plan"};
    std::string error;
    // Write has to come before the output files, since an ofstream does not create the folder it
    // writes into.
    ASSERT_TRUE(folder.Write(SixRounds("/opt/slowmo-arena"), std::chrono::seconds(600), error)) << error;
    // The number after exit is a shell status. 124 is what the timeout command returns when time
    // runs out, and 139 is 128 + 11, a death by signal 11. Any other failure, such as 3 here, is
    // reported with its code and the text the round printed.
    std::ofstream(t.path() + "/plan/output/b.txt") << "Balance round 5\nCannot start\n\nBalance round 5 exit 3\n"
                                                   << "Balance round 3\nhalf a line\nBalance round 3 exit 124\n"
                                                   << "Balance round 4\n" + kSummary  // cut off before its end
                                                   << "Balance round 6\nBalance round 6 exit 139\n";
    // The line with x in place of a number does not end round 1, which still counts as played.
    // Round 2 printed a whole summary and then died, and the exit status outweighs the summary.
    std::ofstream(t.path() + "/plan/output/a.txt")
        << "Balance round 1\nBalance round x\n" + kSummary + "\nBalance round 1 exit 0\n"
        << "Balance round 2\n" + kSummary + "Balance round 2 exit 139\n";
    // Round 6 again, later in the run: it played the second time.
    std::ofstream(t.path() + "/plan/output/c.txt") << "Balance round 6\n" + kSummary + "Balance round 6 exit 0\n";

    std::optional<BalancePlan> plan = folder.ReadPlan(error);
    ASSERT_TRUE(plan) << error;
    EXPECT_EQ(plan->baseSeed, 99u);
    EXPECT_EQ(plan->roundSeconds, 600);
    EXPECT_EQ(plan->program, "/opt/slowmo-arena");
    std::vector<BalanceRound> rounds = plan->Rounds();
    ASSERT_EQ(rounds.size(), 6u);
    ASSERT_TRUE(folder.ReadResults(rounds, error)) << error;
    const char* expected[] = {"played",      "crashed (signal 11)",  "timed out",
                              "not started", "failed (exit code 3)", "played"};
    for (size_t i = 0; i < rounds.size(); ++i) EXPECT_EQ(rounds[i].OutcomeText(), expected[i]) << "round " << i + 1;
    EXPECT_EQ(rounds[0].line.score, 1200);
    EXPECT_TRUE(Has(rounds[3].problem, "no whole output of round 4")) << rounds[3].problem;
    EXPECT_EQ(rounds[4].problem, "Cannot start");
}

TEST(BalancePlanFolder, ACommandPlaysItsRoundThroughTheShell) {
    TempFolder t;
    // A stand-in that checks its fresh data folder and ends without a newline.
    std::string program = t.path() + "/stand in";
    // The loop leaves the last argument in last, which must be an existing folder or the script
    // exits with 9. The substr drops the newline at the end of kSummary. The space in the script's
    // name also tests the quoting in the commands.
    std::ofstream(program) << "#!/bin/sh\nfor a; do last=$a; done\n[ -d \"$last\" ] || exit 9\nprintf '%s' '" +
                                  kSummary.substr(0, kSummary.size() - 1) + "'\n";
    chmod(program.c_str(), 0700);
    BalancePlanFolder folder{t.path() + "/plan"};
    std::string error;
    BalancePlan plan = SixRounds(program);
    ASSERT_TRUE(folder.Write(plan, std::chrono::seconds(60), error)) << error;
    // Runs just the first two commands, both into one file, so the summary without a newline must
    // still be told apart from the marker that follows it. Round 3 is left without output.
    Result ran = Shell("head -n 2 '" + t.path() + "/plan/commands.txt' | sh > '" + t.path() + "/plan/output/out'",
                       t.path());
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    std::vector<BalanceRound> rounds = plan.Rounds();
    ASSERT_TRUE(folder.ReadResults(rounds, error)) << error;
    EXPECT_EQ(rounds[0].OutcomeText(), "played") << rounds[0].problem;
    EXPECT_EQ(rounds[1].OutcomeText(), "played") << rounds[1].problem;
    EXPECT_EQ(rounds[2].OutcomeText(), "not started");
    EXPECT_TRUE(Has(ReadFile(t.path() + "/plan/commands.txt"), "--round-seconds 600"));
}

TEST(BalancePlanFolder, APlanThatCannotBeTrustedIsRefused) {
    // The fourth plan has 2 rounds each for one loadout in one arena, which makes 2, while it
    // claims 3.
    struct Case {
        const char* json;
        const char* why;
    } cases[] = {
        {"{", "cannot be read"},
        {R"({"format":2})", "another format"},
        {R"({"format":1,"program":"p","baseSeed":1,"roundsEach":1,"roundSeconds":0,"pilot":"","loadouts":["god"],"arenas":[1],"rounds":1})",
         "unknown loadout 'god'"},
        {R"({"format":1,"program":"p","baseSeed":1,"roundsEach":2,"roundSeconds":0,"pilot":"","loadouts":["none"],"arenas":[1],"rounds":3})",
         "count of rounds does not match"},
        {R"({"format":1,"program":"p","baseSeed":-1,"roundsEach":1,"roundSeconds":0,"pilot":"","loadouts":["none"],"arenas":[1],"rounds":1})",
         "base seed is not a whole number"},
    };
    TempFolder t;
    BalancePlanFolder folder{t.path()};
    std::string error;
    // The folder is still empty here, so this checks the missing plan before the loop writes one.
    EXPECT_FALSE(folder.ReadPlan(error));
    EXPECT_TRUE(Has(error, "no plan at")) << error;
    for (const auto& c : cases) {
        // The temporary stream truncates the previous case's plan, and closes at the end of the
        // statement, so the text is on disk before ReadPlan opens it.
        std::ofstream(t.path() + "/plan.json") << c.json;
        // Cleared so that a message left by the previous case cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(folder.ReadPlan(error)) << c.json;
        EXPECT_TRUE(Has(error, c.why)) << c.json << "\n" << error;
    }
    std::vector<BalanceRound> rounds;
    EXPECT_FALSE(BalancePlanFolder{t.path() + "/missing"}.ReadResults(rounds, error));
    EXPECT_TRUE(Has(error, "cannot read the rounds' output")) << error;
}
