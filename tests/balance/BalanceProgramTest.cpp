// The program's balance run and power-up choice as a designer starts them:
// a report that lists every loadout and comes out the same for the same
// seeds, rounds that replay from their listed command line, and the shop's
// keys written before a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "balance/BalanceTestTools.h"
#include "world/ProgressStore.h"

using namespace balance_test;
namespace fs = std::filesystem;

namespace {

// Runs the built program through the shell and judges it from outside, by its exit code, its
// printed text and the files it leaves. Most tests play a short balance run with fixed seeds and
// then either compare two reports byte for byte or pick rows out of report.md with a regular
// expression. Commands and recordings found in that output are run again to see that they give the
// same round. Each test keeps its files in its own TempFolder, and the runs are compared across
// separate folders inside it.
constexpr const char* kLoadouts[] =
    {"none", "doubleJump", "regen", "explosionBullet", "doubleJump+regen", "doubleJump+explosionBullet"};
// The whole set of files in a report. The comparisons walk this list, so a file that is not named
// here is not compared.
constexpr const char* kFiles[] = {"report.md",           "rounds.csv", "scores.svg",  "survival.svg",
                                  "survival-curves.svg", "kills.svg",  "summary.json"};

// Quoted for the shell, so a build path with spaces stays one word.
std::string Program() {
    return std::string("'") + SLOWMO_BINARY + "'";
}

}  // namespace

TEST(BalanceProgram, SameSeedsGiveTheSameReportOfEveryLoadout) {
    TempFolder t;
    // The shell changes into these folders, so they must exist before the runs start.
    fs::create_directories(t.path() + "/first");
    fs::create_directories(t.path() + "/second");
    // One run names its folder, the other writes the default one where it starts.
    Result first = Shell("cd '" + t.path() + "/first' && " + Program() +
                             " --balance 1 --scene 1 --seed 7 --balance-out '" + t.path() + "/first/named'",
                         t.path());
    Result second = Shell("cd '" + t.path() + "/second' && " + Program() + " --balance 1 --scene 1 --seed 7", t.path());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(Has(first.output, "base seed 7")) << first.output;
    // Six loadouts, one arena and one round each make 6.
    EXPECT_TRUE(Has(first.output, "6 rounds played, 0 did not")) << first.output;
    for (const char* file : kFiles) {
        std::string a = ReadFile(t.path() + "/first/named/" + file);
        EXPECT_FALSE(a.empty()) << file;
        // Compared byte for byte although the two runs wrote to different folders, so a time of
        // day or an output path that found its way into a file would fail here.
        EXPECT_EQ(a, ReadFile(t.path() + "/second/balance-report/" + file)) << file;
    }

    std::string report = ReadFile(t.path() + "/first/named/report.md");
    EXPECT_TRUE(Has(report, "Every round played out.")) << report;
    for (const char* picture : {"scores.svg", "survival.svg", "survival-curves.svg", "kills.svg"}) {
        EXPECT_TRUE(Has(report, std::string("](") + picture + ")")) << picture;
        std::string svg = ReadFile(t.path() + "/first/named/" + picture);
        // rfind with position 0 looks at the start of the text alone, so this means that the file
        // begins with the tag.
        EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u) << picture;
        EXPECT_TRUE(svg.ends_with("</svg>\n")) << picture;
    }
    // Every loadout has its row in the arena's table, with the health it leaves.
    const std::pair<const char*, int> health[] = {{"none", 100},
                                                  {"doubleJump", 80},
                                                  {"regen", 50},
                                                  {"explosionBullet", 50},
                                                  {"doubleJump+regen", 30},
                                                  {"doubleJump+explosionBullet", 30}};
    // The health is 100 less the price of the loadout: doubleJump costs 20 and regen 50, so the
    // pair leaves 100 - 70 = 30. The 1 after it is the number of rounds.
    for (const auto& [name, hp] : health)
        EXPECT_TRUE(Has(report, "| " + std::string(name) + " | " + std::to_string(hp) + " | 1 | ")) << name;
    // Round 1 of an arena starts from the same seed whatever the loadout.
    std::smatch seeds;
    // Cut down to the last table, so that the rows of the arena's table cannot match. It is a
    // named string because the iterators and the match results below point into it.
    std::string rows = report.substr(report.find("## Every round"));
    // The groups are the loadout, the seed, the score and the command between backquotes. The two
    // fixed 1s are the arena and the round.
    std::regex row(R"(\| (\S+) \| 1 \| 1 \| (\d+) \| played \| (\d+) \| [^|]+ \| [^|]+ \| `([^`]+)` \|)");
    std::set<std::string> seen, seedsSeen;
    for (auto it = std::sregex_iterator(rows.begin(), rows.end(), row); it != std::sregex_iterator(); ++it) {
        seen.insert((*it)[1]);
        seedsSeen.insert((*it)[2]);
    }
    // Six different loadouts but a single seed, which lets loadouts be compared on the same start.
    EXPECT_EQ(seen.size(), std::size(kLoadouts)) << rows;
    EXPECT_EQ(seedsSeen.size(), 1u) << rows;

    // The listed command plays the round again: same score.
    ASSERT_TRUE(
        std::regex_search(rows, seeds, std::regex(R"(\| regen \| 1 \| 1 \| \d+ \| played \| (\d+) \|[^`]+`([^`]+)`)")));
    std::string score = seeds[1], command = seeds[2];
    std::string fresh = "\"$(mktemp -d)\"";
    // The listed command makes a new data folder with mktemp. It is swapped for one inside the
    // TempFolder, so that it is removed with the rest, and the assertion guards replace, which
    // throws when given npos.
    ASSERT_NE(command.find(fresh), std::string::npos) << command;
    command.replace(command.find(fresh), fresh.size(), "'" + t.path() + "/again'");
    Result again = Shell(command, t.path());
    EXPECT_EQ(again.exitCode, 0) << again.output;
    // The comma is part of the search, so a score of 120 does not pass for 1200.
    EXPECT_TRUE(Has(again.output, "Round: arena 1, score " + score + ",")) << score << "\n" << again.output;
}

TEST(BalanceProgram, LoadoutIsInTheStoreWhenTheArenaStarts) {
    // The shop value is the health spent: 20 for doubleJump and 50 for regen or explosionBullet,
    // so a pair with doubleJump comes to 70.
    struct Case {
        const char* name;
        int doubleJump, regen;
        const char* bullet;
        int shop;
    } cases[] = {
        {"none", 0, 0, "bullet", 0},
        {"doubleJump", 1, 0, "bullet", 20},
        {"regen", 0, 1, "bullet", 50},
        {"explosionBullet", 0, 0, "explosionBullet", 50},
        {"doubleJump+regen", 1, 1, "bullet", 70},
        {"doubleJump+explosionBullet", 1, 0, "explosionBullet", 70},
    };
    TempFolder t;
    for (const auto& c : cases) {
        // Each loadout gets its own data folder, so what one run stored cannot show up in the
        // next.
        std::string data = t.path() + "/" + c.name;
        // The menu starts up first, as on a first run, then the arena.
        Result run = Shell(Program() + " --headless --frames 5 --scene 1 --loadout " + c.name + " --data-dir '" + data +
                               "'",
                           t.path());
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
        // The program has ended by now, and the test opens the store it left behind in its own
        // process. Reset at the end of the loop puts the shared store back before the next case
        // opens another file.
        ASSERT_TRUE(world::ProgressStore::Open(data + "/progress.db")) << c.name;
        EXPECT_EQ(world::ProgressStore::ReadInt("doubleJump"), c.doubleJump) << c.name;
        EXPECT_EQ(world::ProgressStore::ReadInt("regen"), c.regen) << c.name;
        EXPECT_EQ(world::ProgressStore::ReadText("CurrentBullet"), c.bullet) << c.name;
        EXPECT_EQ(world::ProgressStore::ReadInt("shop"), c.shop) << c.name;
        EXPECT_EQ(world::ProgressStore::ReadInt("NewPlayer"), 1) << c.name;
        world::ProgressStore::Reset();
    }
}

TEST(BalanceProgram, MistakesAreExplainedBeforeAnyRound) {
    // All of these are mistakes in the command line itself, which end with exit code 2 and the
    // usage text. Several cases give just part of the message, enough to tell one refusal from
    // another.
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--loadout", "--loadout needs one of none, doubleJump, regen, explosionBullet"},
        {"--loadout regen+explosionBullet", "--loadout needs one of"},
        {"--balance 0", "--balance needs a whole number of at least 1"},
        {"--balance x", "--balance needs a whole number"},
        {"--balance 1 --frames 10", "takes no --frames"},
        {"--balance 1 --data-dir /tmp", "takes no --data-dir"},
        {"--balance 1 --scene 0", "--scene must be 1 or more"},
        {"--balance-out here", "--balance-out needs --balance"},
        {"--balance-plan here", "--balance-plan needs --balance N"},
        {"--balance 1 --balance-plan here --balance-out there", "give --balance-out to --balance-merge"},
        {"--balance-merge here --seed 3", "--balance-merge takes its rounds from the plan"},
        {"--balance-merge here --frames 3", "--balance-merge plays nothing"},
        {"--headless --round-seconds 5", "--round-seconds needs a whole number of seconds from 10 to 3600"},
        {"--headless --round-seconds 60 --frames 9", "leave out --frames and --replay"},
        {"--round-seconds 60", "give --headless or --balance"},
        {"--pilot best", "--pilot needs one of basic, rules or search"},
        {"--headless --pilot rules,basic", "--pilot takes two pilots only for --balance"},
        {"--balance 1 --pilot rules,rules", "two different ones"},
        {"--pilot search", "only a headless run can"},
        {"--headless --ad-fill-rate 2", "--ad-fill-rate needs a share of adverts that fill, from 0 to 1"},
        {"--ad-fill-rate 0.5", "give --headless or --balance"},
        {"--headless --versus-tuning x.json", "--versus-tuning needs --balance"},
        {"--balance 1 --pilot rules,basic --versus-tuning x.json", "compares two tables with one pilot"},
    };
    TempFolder t;
    for (const auto& c : cases) {
        // Run from the temporary folder, so that relative names such as here or there would not
        // land in the tester's own folder.
        Result r = Shell("cd '" + t.path() + "' && " + Program() + " " + c.args, t.path());
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, c.message)) << c.args << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, "Usage:")) << c.args;
    }
    // The flags are well formed here and the fault lies in what they refer to, an arena or a plan
    // that does not exist. Such runs exit with 1 instead of 2.
    Result noArena = Shell("cd '" + t.path() + "' && " + Program() + " --balance 1 --scene 9", t.path());
    EXPECT_EQ(noArena.exitCode, 1) << noArena.output;
    EXPECT_TRUE(Has(noArena.output, "There is no arena 9")) << noArena.output;
    // A run refused for its arena must not leave a report behind in the default folder.
    EXPECT_FALSE(fs::exists(t.path() + "/balance-report/report.md"));
    Result noPlan = Shell("cd '" + t.path() + "' && " + Program() + " --balance-merge nowhere", t.path());
    EXPECT_EQ(noPlan.exitCode, 1) << noPlan.output;
    EXPECT_TRUE(Has(noPlan.output, "no plan at 'nowhere/plan.json'")) << noPlan.output;
}

// The rounds handed to GNU parallel, as on a farm of machines, come back as
// the same report that one process makes of the same seeds.
TEST(BalanceProgram, PlannedRoundsRunByParallelMergeIntoTheSameReport) {
    if (Shell("command -v parallel", "/tmp").exitCode != 0) GTEST_SKIP() << "GNU parallel is not installed";
    TempFolder t;
    // Shared by the direct run and the plan, since the two reports can match only if seed, arena,
    // count and length are the same.
    const std::string seeds = " --balance 2 --scene 1 --seed 5 --round-seconds 30";
    Result one = Shell(Program() + seeds + " --balance-out '" + t.path() + "/one'", t.path());
    ASSERT_EQ(one.exitCode, 0) << one.output;
    Result plan = Shell(Program() + seeds + " --balance-plan '" + t.path() + "/plan'", t.path());
    ASSERT_EQ(plan.exitCode, 0) << plan.output;
    // Six loadouts in one arena, two rounds each, make 12 commands, one on each line of
    // commands.txt.
    EXPECT_TRUE(Has(plan.output, "12 rounds planned in")) << plan.output;
    // Over ssh to this machine's own name (":"), in two halves into two files.
    std::string dir = "'" + t.path() + "/plan'";
    Result ran = Shell("cd " + dir + " && head -n 7 commands.txt | parallel -S : > output/first.txt && tail -n +8 " +
                           "commands.txt | parallel -j 3 > output/second.txt",
                       t.path());
    ASSERT_EQ(ran.exitCode, 0) << ran.output;
    Result merged = Shell(Program() + " --balance-merge " + dir, t.path());
    ASSERT_EQ(merged.exitCode, 0) << merged.output;
    EXPECT_TRUE(Has(merged.output, "12 rounds played, 0 did not")) << merged.output;
    for (const char* file : kFiles) {
        std::string a = ReadFile(t.path() + "/one/" + file);
        EXPECT_FALSE(a.empty()) << file;
        // The merge was given no output folder, so its report is read from the report folder
        // inside the plan.
        EXPECT_EQ(a, ReadFile(t.path() + "/plan/report/" + file)) << file;
    }
    EXPECT_TRUE(Has(ReadFile(t.path() + "/one/report.md"), "30 s of game time")) << "round length";
}

// With adverts that fill, a headless round that goes down is revived by the
// video, and its recording carries the network, so the replay plays it again.
TEST(BalanceProgram, AdvertsThatFillReviveARoundAndReplay) {
    TempFolder t;
    Result run = Shell(Program() + " --headless --scene 1 --seed 2 --pilot rules --ad-fill-rate 1 --data-dir '" +
                           t.path() + "/run'",
                       t.path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::smatch round;
    // The dot does not match a line break, so the match stays within the summary line. Group 1 is
    // the number of downs, and the whole match is kept to compare with the replay.
    ASSERT_TRUE(std::regex_search(run.output, round, std::regex(R"(Round: .*downs (\d+), last down \w+)")))
        << run.output;
    // Without at least one down there would be no revive to test, and the next check would pass
    // for the wrong reason.
    EXPECT_GE(std::stoi(round[1]), 1) << round[0];
    EXPECT_FALSE(Has(round[0], "player dead")) << round[0];  // the video brought it back
    std::string replay;
    for (const auto& f : fs::directory_iterator(t.path() + "/run/replays")) replay = f.path().string();
    ASSERT_FALSE(replay.empty());
    EXPECT_TRUE(Has(ReadFile(replay), "\"fillRate\":1.0")) << replay;
    // No seed, pilot or fill rate is given, so the replay has to take them from the recording. The
    // new data folder keeps it apart from the first run's progress.
    Result again = Shell(Program() + " --headless --replay '" + replay + "' --data-dir '" + t.path() + "/again'",
                         t.path());
    ASSERT_EQ(again.exitCode, 0) << again.output;
    // Compares everything from the score to the start of the last down's cause, so a replay that
    // drifts in kills, coins or frames fails even if its score agrees.
    EXPECT_TRUE(Has(again.output, round[0].str())) << round[0] << "\n" << again.output;
}

// Every round of a balance run plays with the run's tuning, and the report
// and each round's listed command say which.
TEST(BalanceProgram, ATunedRunPlaysEveryRoundWithItsTable) {
    TempFolder t;
    std::string changes = t.path() + "/changes.json";
    // Prices all four kinds of enemy at 1, which makes the table's effect visible in the score
    // alone.
    std::ofstream(changes) << R"({"enemies": {"Enemie": {"score": 1}, "EnemieB": {"score": 1}, "EnemieC": {"score": 1},
                                       "EnemieD": {"score": 1}}})";
    std::string run = Program() + " --balance 2 --scene 1 --loadout none --seed 7 --balance-out ";
    Result plain = Shell(run + "'" + t.path() + "/plain'", t.path());
    // The table is named by a relative path here, while the checks below expect the full path in
    // the report and in the commands, so that a listed command works from any folder.
    Result tuned = Shell("cd '" + t.path() + "' && " + run + "'" + t.path() + "/tuned' --tuning changes.json",
                         t.path());
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    ASSERT_EQ(tuned.exitCode, 0) << tuned.output;
    Result id = Shell(Program() + " --simulation-id --tuning '" + changes + "'", t.path());
    // The key with its quotes and colon is 10 characters long, so the substring starts at the
    // value and takes its 16 characters.
    std::string hash = id.output.substr(id.output.find("\"tuning\":\"") + 10, 16);

    std::string report = ReadFile(t.path() + "/tuned/report.md");
    EXPECT_TRUE(Has(report, "Tuning table " + hash + " (the default with `" + changes + "`)")) << report;
    EXPECT_TRUE(Has(ReadFile(t.path() + "/plain/report.md"), "(the default)"));
    // Every kill scores 1: each round's score is its kills.
    std::regex row(R"(\| none \| 1 \| \d \| \d+ \| played \| (\d+) \|[^`]+`([^`]+)`)");
    int rounds = 0;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), row); it != std::sregex_iterator(); ++it) {
        ++rounds;
        EXPECT_LT(std::stoi((*it)[1]), 100) << (*it)[0];
        std::string command = (*it)[2];
        EXPECT_TRUE(Has(command, "--tuning ") && Has(command, changes)) << command;
    }
    // The checks in the loop say nothing if no row matches, so the count makes sure that both
    // rounds were seen.
    EXPECT_EQ(rounds, 2) << report;
}

// A tuning that prices a pair of power-ups out of the shop leaves that
// loadout out of a balance run, and refuses it for a single round.
TEST(BalanceProgram, ALoadoutTheShopWouldRefuseIsLeftOut) {
    TempFolder t;
    std::string dear = t.path() + "/dear.json";
    // With regeneration at 85 and doubleJump still at 20, the pair costs 105, over the limit of
    // 100. Regeneration alone still fits and leaves 15.
    std::ofstream(dear) << R"({"powerUps": {"regeneration": {"health": 85}}})";
    Result run = Shell(Program() + " --balance 1 --scene 1 --seed 3 --tuning '" + dear + "' --balance-out '" +
                           t.path() + "/report'",
                       t.path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "doubleJump+regen is left out: it costs 105 health, and the shop takes less than 100"))
        << run.output;
    // One of the six loadouts is dropped and the other five play, so leaving one out does not fail
    // the run.
    EXPECT_TRUE(Has(run.output, "5 rounds played, 0 did not")) << run.output;
    std::string report = ReadFile(t.path() + "/report/report.md");
    EXPECT_TRUE(Has(report, "| regen | 15 | 1 | ")) << report;
    // The bars around the name limit this to a table row, so a mention of the loadout in running
    // text would not count.
    EXPECT_FALSE(Has(report, "| doubleJump+regen |")) << report;

    // Here the loadout is asked for by name, so dropping it would leave nothing to play. Both the
    // single round and the balance run end with exit code 1 and the price.
    const std::string single[] = {"--headless --frames 10 --loadout doubleJump+regen",
                                  "--balance 1 --scene 1 --loadout doubleJump+regen"};
    for (const std::string& args : single) {
        Result r = Shell("cd '" + t.path() + "' && " + Program() + " " + args + " --tuning '" + dear + "'", t.path());
        EXPECT_EQ(r.exitCode, 1) << args << "\n" << r.output;
        EXPECT_TRUE(Has(r.output, "doubleJump+regen costs 105 health, and the shop takes less than 100")) << r.output;
    }
}
