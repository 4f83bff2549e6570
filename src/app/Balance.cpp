/*
 * Turns the balance options into a plan, has its rounds played in processes of their own or
 * written out for a job runner, and makes reports from the results. A plan yields its list of
 * rounds, the runner or the result reader fills them in, and the same list then goes to the report
 * with its plan. A comparison of two pilots or two tuning tables keeps both plans' rounds in one
 * list while they play and splits it again by position. A merge rebuilds the list from a saved
 * plan and reads the results in, where a direct run would play them.
 */
#include "app/Balance.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>

#include "tools/balance/BalancePlan.h"
#include "tools/balance/BalancePlanFolder.h"
#include "tools/balance/BalanceReport.h"
#include "tools/balance/BalanceRunner.h"
#include "tools/balance/BalanceTuningComparison.h"
#include "tools/balance/BalanceVerdicts.h"
#include "world/LoadProblems.h"
#include "world/SceneLibrary.h"
#include "world/Tuning.h"
#include "world/TuningFile.h"
#include "world/WorldContract.h"

namespace app {

namespace {

// A round takes well under a second; this is for one that hangs.
constexpr std::chrono::seconds kRoundTimeout{120};

// Makes `folder` if need be; false, with the reason printed, when it cannot
// take files. Checked before any round is played.
bool ReportFolder(const std::string& folder) {
    // An existing folder is no error here. The separate is_directory test also catches a path
    // taken by something else, in which case `ec` may hold no reason to print.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "Balance: cannot use the report folder '%s'%s%s\n", folder.c_str(), ec ? ": " : "",
                     ec ? ec.message().c_str() : "");
        return false;
    }
    return true;
}

// Writes the report of one plan into `folder` and prints the tally. Rounds that did not play stay
// in the list given to the report and do not make this fail; only a report that cannot be written
// does. With 100 rounds of which 3 did not play, the line says 97 played and 3 did not.
bool WriteReport(const tools::BalancePlan& plan, const std::vector<tools::BalanceRound>& rounds,
                 const std::string& folder) {
    std::string error;
    if (!tools::BalanceReport(plan, rounds).Write(folder, error)) {
        std::fprintf(stderr, "Balance: %s\n", error.c_str());
        return false;
    }
    size_t failed = std::count_if(rounds.begin(), rounds.end(),
                                  [](const tools::BalanceRound& r) { return !r.played(); });
    std::printf("Balance: %zu rounds played, %zu did not; report: %s\n", rounds.size() - failed, failed,
                (std::filesystem::path(folder) / "report.md").string().c_str());
    return true;
}

// A searching pilot plays many moments of each round on copies: ten times
// the time, on a busy machine more.
std::chrono::seconds RoundTimeout(const tools::BalancePlan& plan) {
    // The limit is real time, and never less than one second for each second of game time asked
    // for. With no --round-seconds the plan holds 0, so the limit is 120 s; 600 gives 600 s, and
    // 6000 s for the searching pilot.
    std::chrono::seconds timeout = std::max(kRoundTimeout, std::chrono::seconds(plan.roundSeconds));
    return plan.pilot == "search" ? 10 * timeout : timeout;
}

}  // namespace

// Expects options that ParseCommandLine has accepted: `balance` is read without a test, and so is
// the result of looking up the loadout. The tuning of this run must already be the current one,
// since its hash and health budget are taken from there.
int RunBalance(const Options& options, uint64_t baseSeed) {
    tools::BalancePlan plan;
    plan.baseSeed = baseSeed;
    plan.roundsEach = *options.balance;
    // 0 can stand for "not given" because the command line takes no round shorter than 10 seconds.
    // For the fill rate below 0 is a real choice, so -1 stands for "not given" there.
    plan.roundSeconds = options.roundSeconds.value_or(0);
    plan.pilot = options.pilot;
    plan.adFillRate = options.adFillRate.value_or(-1);
    std::error_code ec;
    // The link names the running executable itself, so the rounds run this same program whatever
    // the working folder or the name it was started by.
    plan.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        std::fprintf(stderr, "Balance: cannot find this program to run its rounds: %s\n", ec.message().c_str());
        return 1;
    }
    // Every round reads the same file, wherever its process starts.
    if (!options.tuning.empty()) plan.tuning = std::filesystem::absolute(options.tuning, ec).string();
    // The hash goes with the plan beside the file's path, so it has to be the hash of the table
    // that --tuning gave.
    plan.tuningHash = world::Tuning::Current().hash;
    // A loadout asked for by name that the shop would not sell ends the run, for nothing would be
    // left to play. When all loadouts are taken, such a one is only left out with a message. The
    // plan keeps pointers to the loadouts, not copies.
    if (!options.loadout.empty()) {
        const tools::BalanceLoadout* loadout = tools::BalanceLoadout::Find(options.loadout);
        if (!loadout->WithinBudget()) {
            std::fprintf(stderr, "Balance: the loadout %s costs %d health, and the shop takes less than %d.\n",
                         options.loadout.c_str(), loadout->HealthCost(), world::Tuning::Current().healthBudget);
            return 1;
        }
        plan.loadouts.push_back(loadout);
    } else
        for (const auto& l : tools::BalanceLoadout::All()) {
            // A tuning may price a pair of power-ups out of the shop.
            if (l.WithinBudget())
                plan.loadouts.push_back(&l);
            else
                std::printf("Balance: %s is left out: it costs %d health, and the shop takes less than %d.\n",
                            std::string(l.name).c_str(), l.HealthCost(), world::Tuning::Current().healthBudget);
        }
    int sceneCount = world::SceneLibrary::SceneCount();
    if (options.scene) {
        // Only the upper end is tested here, because BalanceConflicts has already refused scenes
        // below the first arena. Scenes count from 0, so with five scenes the last arena is 4.
        if (*options.scene >= sceneCount) {
            std::fprintf(stderr, "There is no arena %d (arenas %d to %d).\n", *options.scene,
                         world::contract::kFirstArena, sceneCount - 1);
            return 1;
        }
        plan.arenas.push_back(*options.scene);
    } else {
        for (int a = world::contract::kFirstArena; a < sceneCount; ++a) plan.arenas.push_back(a);
    }
    std::vector<tools::BalanceRound> rounds = plan.Rounds();
    // The second pilot, or the second table, plays the same rounds; its
    // rounds follow the first's.
    tools::BalancePlan second = plan;
    // Both options together are refused by BalanceConflicts, so the two plans differ in the pilot
    // or in the tuning, not in both. Seed, arenas and loadouts are the copied ones, which is what
    // makes the results comparable.
    const bool twoPlans = !options.secondPilot.empty() || !options.versusTuning.empty();
    if (!options.secondPilot.empty()) second.pilot = options.secondPilot;
    if (!options.versusTuning.empty()) {
        world::LoadProblems problems;
        // The table is loaded here to find its problems before any round is played and to get its
        // hash; the rounds themselves are given the file's path. It is laid over the default
        // table, not over the one from --tuning.
        std::optional<world::Tuning> versus = world::LoadTuning(world::DefaultTuningFile(), options.versusTuning,
                                                                problems);
        if (!versus) {
            std::fprintf(stderr, "Balance: the tuning of --versus-tuning cannot be used:\n");
            for (const auto& line : problems.lines()) std::fprintf(stderr, "  %s\n", line.c_str());
            return 1;
        }
        second.tuning = std::filesystem::absolute(options.versusTuning, ec).string();
        second.tuningHash = versus->hash;
    }
    // Marks where the second plan's rounds begin. The split after playing relies on it, so the
    // order of the list must not change in between.
    const size_t firstRounds = rounds.size();
    if (twoPlans)
        for (auto& r : second.Rounds()) rounds.push_back(std::move(r));

    // Planning ends here, before a report folder is made. Only the first plan is written, which is
    // enough because BalanceConflicts refuses --balance-plan with a second pilot or table.
    if (!options.balancePlan.empty()) {
        std::string error;
        if (!tools::BalancePlanFolder{options.balancePlan}.Write(plan, RoundTimeout(plan), error)) {
            std::fprintf(stderr, "Balance: %s\n", error.c_str());
            return 1;
        }
        std::printf(
            "Balance: %zu rounds planned in %s/commands.txt, base seed %llu. Run each line, its output "
            "into %s/output/ (any file names), then --balance-merge %s\n",
            rounds.size(), options.balancePlan.c_str(), static_cast<unsigned long long>(baseSeed),
            options.balancePlan.c_str(), options.balancePlan.c_str());
        return 0;
    }

    std::string folder = options.balanceOut.empty() ? std::string("balance-report") : options.balanceOut;
    // An unusable folder is found now rather than after all the rounds have been played.
    if (!ReportFolder(folder)) return 1;
    // hardware_concurrency may return 0 when the number is unknown, hence at least one worker. One
    // runner plays both plans, so it gets the longer limit: for search,rules with the default
    // length that is 1200 s, not 120 s.
    tools::BalanceRunner runner{plan.program, std::max(1u, std::thread::hardware_concurrency()),
                                std::max(RoundTimeout(plan), RoundTimeout(second))};
    std::printf("Balance: %zu rounds (%d of each of %zu loadouts in %zu arenas%s) on %u workers, base seed %llu\n",
                rounds.size(), plan.roundsEach, plan.loadouts.size(), plan.arenas.size(),
                !options.secondPilot.empty() ? ", by two pilots"
                : twoPlans                   ? ", with two tuning tables"
                                             : "",
                runner.workers, static_cast<unsigned long long>(baseSeed));
    // Output to a pipe or file is held in a buffer, so without the flush this line could stay
    // unseen while the rounds play.
    std::fflush(stdout);
    size_t finished = 0;
    runner.Play(rounds, [&](const tools::BalanceRound& r) {
        // Rounds that failed count as finished too. If the 50th to finish is a failed one, its own
        // message is printed in place of the progress line.
        ++finished;
        if (!r.played()) {
            std::printf("Balance: %s, arena %d, seed %llu: %s\n", std::string(r.loadout->name).c_str(), r.arena,
                        static_cast<unsigned long long>(r.seed), r.OutcomeText().c_str());
        } else if (finished % 50 == 0) {
            std::printf("Balance: %zu of %zu rounds done\n", finished, rounds.size());
        }
        std::fflush(stdout);
    });
    if (!twoPlans) return WriteReport(plan, rounds, folder) ? 0 : 1;

    // Moves the second plan's rounds into a list of their own; the resize below then drops the
    // emptied places, leaving just the first plan's.
    std::vector<tools::BalanceRound> secondRounds(std::make_move_iterator(rounds.begin() + long(firstRounds)),
                                                  std::make_move_iterator(rounds.end()));
    rounds.resize(firstRounds);
    namespace fs = std::filesystem;
    // Each plan's report in a folder named after what sets it apart.
    std::string firstName = plan.pilot, secondName = second.pilot;
    if (options.secondPilot.empty()) {
        firstName = options.tuning.empty() ? std::string("base") : fs::path(options.tuning).stem().string();
        secondName = fs::path(options.versusTuning).stem().string();
        // Two files of the same name in different folders, such as a/fast.json and b/fast.json,
        // would share one folder and the second report would land on the first. The second becomes
        // fast-versus instead.
        if (secondName == firstName || secondName.empty()) secondName += "-versus";
    }
    if (!WriteReport(plan, rounds, (fs::path(folder) / firstName).string()) ||
        !WriteReport(second, secondRounds, (fs::path(folder) / secondName).string()))
        return 1;
    fs::path page = fs::path(folder) / (options.secondPilot.empty() ? "tunings.md" : "verdicts.md");
    std::ofstream out(page, std::ios::binary | std::ios::trunc);
    if (options.secondPilot.empty())
        out << tools::BalanceTuningComparison::Markdown({&plan, &rounds, firstName},
                                                        {&second, &secondRounds, secondName});
    else
        out << tools::BalanceVerdicts::Markdown({&plan, &rounds}, {&second, &secondRounds});
    // Closing writes out what is still buffered, so a failure such as a full disk shows in the
    // test below. Testing before the close could miss it.
    out.close();
    if (!out) {
        std::fprintf(stderr, "Balance: cannot write '%s'\n", page.string().c_str());
        return 1;
    }
    std::printf("Balance: %s: %s\n",
                options.secondPilot.empty() ? "the two tables compared" : "verdicts of both pilots",
                page.string().c_str());
    return 0;
}

// Makes the report of a run planned with --balance-plan, playing nothing. The plan is read back
// from its folder, so arenas, loadouts and seeds come from there and not from the options.
int MergeBalance(const Options& options) {
    tools::BalancePlanFolder planned{options.balanceMerge};
    std::string error;
    std::optional<tools::BalancePlan> plan = planned.ReadPlan(error);
    if (!plan) {
        std::fprintf(stderr, "Balance: %s\n", error.c_str());
        return 1;
    }
    std::string folder = options.balanceOut.empty() ? (std::filesystem::path(options.balanceMerge) / "report").string()
                                                    : options.balanceOut;
    if (!ReportFolder(folder)) return 1;
    std::vector<tools::BalanceRound> rounds = plan->Rounds();
    // The results are filled into the rounds that the plan yields, so the list must be built
    // first.
    if (!planned.ReadResults(rounds, error)) {
        std::fprintf(stderr, "Balance: %s\n", error.c_str());
        return 1;
    }
    // Rounds without a usable result are named but do not stop the merge: the exit code depends on
    // the report being written.
    for (const auto& r : rounds)
        if (!r.played())
            std::printf("Balance: %s, arena %d, seed %llu: %s\n", std::string(r.loadout->name).c_str(), r.arena,
                        static_cast<unsigned long long>(r.seed), r.OutcomeText().c_str());
    return WriteReport(*plan, rounds, folder) ? 0 : 1;
}

}  // namespace app
