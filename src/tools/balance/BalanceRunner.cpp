/*
 * Shares the rounds out among worker threads that claim them by index from one atomic counter.
 * Each worker gives its round a folder, runs the process, lets the round judge the result, deletes
 * the folder and reports.
 */
#include "tools/balance/BalanceRunner.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace tools {

namespace fs = std::filesystem;

void BalanceRunner::Play(std::vector<BalanceRound>& rounds,
                         const std::function<void(const BalanceRound&)>& done) const {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "slowmo-balance-XXXXXX").string();
    // mkdtemp writes the folder's final name over the X's in pattern. Without that folder every
    // round is still marked and reported.
    if (ec || !mkdtemp(pattern.data())) {
        for (auto& r : rounds) {
            r.outcome = BalanceRound::Outcome::NotStarted;
            r.problem = "no temporary folder for the rounds' data";
            if (done) done(r);
        }
        return;
    }
    const fs::path scratch = pattern;

    std::atomic<size_t> next{0};
    std::mutex reporting;
    auto work = [&] {
        // The atomic increment gives each index to one worker, so rounds are written without a
        // lock; the vector must not be resized meanwhile.
        for (size_t i = next++; i < rounds.size(); i = next++) {
            BalanceRound& r = rounds[i];
            fs::path folder = scratch / std::to_string(i);
            std::error_code made;
            fs::create_directories(folder, made);
            BalanceProcess process;
            if (made)
                process.error = "cannot make the folder '" + folder.string() + "': " + made.message();
            else
                process = BalanceProcess::Run(program, r.Arguments((folder / "data").string()),
                                              (folder / "output.txt").string(), timeout);
            r.Take(process);
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            if (done) {
                std::lock_guard lock(reporting);
                done(r);
            }
        }
    };
    // At least one worker, and no more than there are rounds: 8 workers for 3 rounds start 3
    // threads.
    unsigned count = std::max(1u, std::min<unsigned>(workers, unsigned(rounds.size())));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < count; ++w) threads.emplace_back(work);
    // The workers use this function's locals and the scratch folder, so they must finish before
    // either goes.
    for (auto& t : threads) t.join();
    fs::remove_all(scratch, ec);
}

}  // namespace tools
