#include "app/Balance.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "tools/balance/BalancePlan.h"
#include "tools/balance/BalanceReport.h"
#include "tools/balance/BalanceRunner.h"
#include "world/SceneLibrary.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace app {

namespace {

// A round takes well under a second; this is for one that hangs.
constexpr std::chrono::seconds kRoundTimeout{120};

}  // namespace

std::string BalanceConflicts(const Options& o) {
    if (!o.balance) return o.balanceOut.empty() ? "" : "--balance-out needs --balance";
    if (o.frames) return "--balance plays whole rounds: it takes no --frames";
    if (!o.dataDir.empty()) return "--balance gives every round a data folder of its own: it takes no --data-dir";
    if (!o.screenshot.empty()) return "--balance takes no --screenshot";
    if (o.scene && *o.scene < core::contract::kFirstArena) return "--balance plays arenas: --scene must be 1 or more";
    return "";
}

int RunBalance(const Options& options, uint64_t baseSeed) {
    BalancePlan plan;
    plan.baseSeed = baseSeed;
    plan.roundsEach = *options.balance;
    std::error_code ec;
    plan.program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec) {
        std::fprintf(stderr, "Balance: cannot find this program to run its rounds: %s\n", ec.message().c_str());
        return 1;
    }
    // Every round reads the same file, wherever its process starts.
    if (!options.tuning.empty()) plan.tuning = std::filesystem::absolute(options.tuning, ec).string();
    plan.tuningHash = core::Tuning::Current().hash;
    if (!options.loadout.empty()) {
        const BalanceLoadout* loadout = BalanceLoadout::Find(options.loadout);
        if (!loadout->WithinBudget()) {
            std::fprintf(stderr, "Balance: the loadout %s costs %d health, and the shop takes less than %d.\n",
                         options.loadout.c_str(), loadout->HealthCost(), core::Tuning::Current().healthBudget);
            return 1;
        }
        plan.loadouts.push_back(loadout);
    } else
        for (const auto& l : BalanceLoadout::All()) {
            // A tuning may price a pair of power-ups out of the shop.
            if (l.WithinBudget())
                plan.loadouts.push_back(&l);
            else
                std::printf("Balance: %s is left out: it costs %d health, and the shop takes less than %d.\n",
                            std::string(l.name).c_str(), l.HealthCost(), core::Tuning::Current().healthBudget);
        }
    int sceneCount = core::SceneLibrary::SceneCount();
    if (options.scene) {
        if (*options.scene >= sceneCount) {
            std::fprintf(stderr, "There is no arena %d (arenas %d to %d).\n", *options.scene,
                         core::contract::kFirstArena, sceneCount - 1);
            return 1;
        }
        plan.arenas.push_back(*options.scene);
    } else {
        for (int a = core::contract::kFirstArena; a < sceneCount; ++a) plan.arenas.push_back(a);
    }
    std::string folder = options.balanceOut.empty() ? std::string("balance-report") : options.balanceOut;
    // A folder that cannot take the report is found before the rounds are played.
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "Balance: cannot use the report folder '%s'%s%s\n", folder.c_str(), ec ? ": " : "",
                     ec ? ec.message().c_str() : "");
        return 1;
    }

    std::vector<BalanceRound> rounds = plan.Rounds();
    BalanceRunner runner{plan.program, std::max(1u, std::thread::hardware_concurrency()), kRoundTimeout};
    std::printf("Balance: %zu rounds (%d of each of %zu loadouts in %zu arenas) on %u workers, base seed %llu\n",
                rounds.size(), plan.roundsEach, plan.loadouts.size(), plan.arenas.size(), runner.workers,
                static_cast<unsigned long long>(baseSeed));
    std::fflush(stdout);
    size_t finished = 0, failed = 0;
    runner.Play(rounds, [&](const BalanceRound& r) {
        ++finished;
        if (!r.played()) {
            ++failed;
            std::printf("Balance: %s, arena %d, seed %llu: %s\n", std::string(r.loadout->name).c_str(), r.arena,
                        static_cast<unsigned long long>(r.seed), r.OutcomeText().c_str());
        } else if (finished % 50 == 0) {
            std::printf("Balance: %zu of %zu rounds done\n", finished, rounds.size());
        }
        std::fflush(stdout);
    });

    std::string error;
    if (!BalanceReport(plan, rounds).Write(folder, error)) {
        std::fprintf(stderr, "Balance: %s\n", error.c_str());
        return 1;
    }
    std::printf("Balance: %zu rounds played, %zu did not; report: %s\n", rounds.size() - failed, failed,
                (std::filesystem::path(folder) / "report.md").string().c_str());
    return 0;
}

}  // namespace app
