/*
 * Checks reported scores by replaying their recordings in the game. Worker threads take jobs from
 * the store, and Verify inspects the recording, runs the game on it in a scratch folder and
 * compares its best round with the reported score. A verdict is either stored or, when the
 * server's own disk may be to blame, the job goes back to the queue. ReadIdentity has to succeed
 * before Start, because the workers read identity_ without a lock.
 */
#include "server/verify/Verifier.h"

#include <sys/statvfs.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/rules/RecordingCheck.h"
#include "server/rules/StartStoreRules.h"

namespace server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The game's headless summary has one line per round:
// "Round: arena 2, score 10500, kills ...".
int64_t BestRoundScore(const std::string& output) {
    // Stays -1 when no line matches, which is below a reported 0 too: a replay without a round
    // does not pass. Rounds of 9000 and 10500 give 10500.
    int64_t best = -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        int arena = 0;
        long long score = 0;
        if (std::sscanf(line.c_str(), "Round: arena %d, score %lld,", &arena, &score) == 2)
            best = std::max<int64_t>(best, score);
    }
    return best;
}

// The first line the game wrote about why the replay stopped, for the reason.
std::string ReplayComplaint(const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("The replay", 0) == 0) return line.substr(0, 300);
    return {};
}

std::vector<std::string> ChildEnvironment(const std::string& home) {
    // The child's whole environment. SDL's dummy drivers let it run without screen or sound, and
    // the home folders point into the scratch folder, away from the server's own.
    return {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",   "HOME=" + home,
            "XDG_DATA_HOME=" + home, "XDG_CONFIG_HOME=" + home, "PATH=/usr/bin:/bin"};
}

int64_t Now() {
    return int64_t(std::time(nullptr));
}

// Room left for an unprivileged writer on the filesystem of `path`.
int64_t FreeBytes(const fs::path& path) {
    // A failed query counts as no room, so that Verify puts a failing replay back and does not
    // refuse it.
    struct statvfs v {};
    if (statvfs(path.c_str(), &v) != 0) return 0;
    return int64_t(v.f_bavail) * int64_t(v.f_frsize);
}

}  // namespace

Verifier::Verifier(Store& store, VerifierSettings settings, Metrics& metrics, LogLine log)
    : store_(store), settings_(std::move(settings)), metrics_(metrics), log_(std::move(log)) {
    // The child runs in its own folder: every path it is given must hold from there.
    std::error_code ec;
    settings_.scratchDir = fs::absolute(settings_.scratchDir, ec).string();
    if (settings_.gameBinary.find('/') != std::string::npos)
        settings_.gameBinary = fs::absolute(settings_.gameBinary, ec).string();
}

// The threads must be joined before the members they use are destroyed.
Verifier::~Verifier() {
    Stop();
}

// Asks for the simulation id first and falls back to the version line when that gives no identity.
// exitCode stays -1 when the game did not start or was killed, so only the output of a normal exit
// is read.
bool Verifier::ReadIdentity(std::string& error) {
    std::error_code ec;
    fs::create_directories(settings_.scratchDir, ec);
    ChildLimits quick = settings_.limits;
    quick.wallSeconds = std::min(quick.wallSeconds, 20);
    std::string out = (fs::path(settings_.scratchDir) / "identity.txt").string();
    auto ask = [&](const char* flag) {
        return RunChild({settings_.gameBinary, flag}, ChildEnvironment(settings_.scratchDir), settings_.scratchDir, out,
                        quick);
    };
    ChildOutcome simulation = ask("--simulation-id");
    std::optional<GameIdentity> identity;
    if (simulation.exitCode == 0) identity = GameIdentity::FromSimulationId(simulation.output);
    if (!identity) {
        ChildOutcome version = ask("--version");
        if (version.exitCode == 0) identity = GameIdentity::FromVersionLine(version.output);
    }
    fs::remove(out, ec);
    if (!identity) {
        error = "the game " + settings_.gameBinary + " cannot be run or does not tell its version";
        return false;
    }
    identity_ = *identity;
    return true;
}

void Verifier::Start() {
    for (int i = 0; i < settings_.workers; ++i) workers_.emplace_back([this, i] { Work(i); });
}

// A count and not a flag: a notice that comes while the workers are busy is kept, and the next
// idle one looks again at once.
void Verifier::Notify() {
    {
        std::lock_guard lock(mutex_);
        ++notifications_;
    }
    wake_.notify_one();
}

// Workers look at stopping_ between jobs, so this waits for running replays. A second call finds
// no workers and does nothing.
void Verifier::Stop() {
    stopping_ = true;
    wake_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
}

void Verifier::Pause() {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_.load(); });
}

void Verifier::PutBack(int64_t report, std::vector<int64_t>& unreturned) {
    try {
        store_.ReturnJob(report);
    } catch (const StoreError& e) {
        log_("verifier: report " + std::to_string(report) + " cannot go back to the queue yet: " + e.what());
        unreturned.push_back(report);
    }
}

void Verifier::Work(int index) {
    // Jobs this worker took and could neither finish nor give back (the
    // store was down): given back as soon as it is up, not left taken.
    std::vector<int64_t> unreturned;
    while (!stopping_) {
        // No new job is taken while old ones wait to go back: the store that refuses them would
        // likely refuse the verdict too.
        if (!unreturned.empty()) {
            std::vector<int64_t> again;
            // PutBack appends what fails again, so it gets a fresh list and not the one being
            // walked.
            for (int64_t report : unreturned) PutBack(report, again);
            unreturned = std::move(again);
            if (!unreturned.empty()) {
                Pause();
                continue;
            }
        }
        std::optional<VerificationJob> job;
        try {
            job = store_.TakeJob(Now());
        } catch (const StoreError& e) {
            log_("verifier " + std::to_string(index) + ": the store cannot give a job: " + e.what());
            Pause();
            continue;
        }
        if (!job) {
            // Idle until a report comes, and look again now and then: a job
            // may come back to the queue, or from another instance.
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_ || notifications_ > 0; });
            if (notifications_ > 0) --notifications_;
            continue;
        }
        auto start = std::chrono::steady_clock::now();
        Verdict verdict = Verify(*job);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (verdict.putBack) {
            log_("verifier: report " + std::to_string(job->report) + " put back in the queue: " + verdict.reason);
            PutBack(job->report, unreturned);
            // The store hands out the oldest report first, so without a pause the same one could
            // come straight back while the disk is still full.
            Pause();
            continue;
        }
        try {
            store_.FinishJob(*job, verdict.verified, verdict.reason, Now());
        } catch (const StoreError& e) {
            log_("verifier: report " + std::to_string(job->report) + " could not be stored: " + e.what());
            // The verdict is dropped and the replay runs again later. If it was stored after all,
            // ReturnJob's status test leaves the report as it is.
            PutBack(job->report, unreturned);
            continue;
        }
        metrics_.CountVerification(verdict.verified, ms);
        char timing[32];
        std::snprintf(timing, sizeof timing, "%.1f", ms);
        log_("verify report=" + std::to_string(job->report) + " account=" + std::to_string(job->account) +
             " score=" + std::to_string(job->score) + " best_round=" + std::to_string(verdict.bestRound) +
             " verdict=" + (verdict.verified ? "verified" : "refused") + " ms=" + timing +
             (verdict.reason.empty() ? "" : " reason=\"" + verdict.reason + "\""));
    }
}

// The checks that need no process come first, so a recording they refuse costs no replay. A
// refusal is final, while putBack leaves the report without a verdict.
Verdict Verifier::Verify(const VerificationJob& job) const {
    Verdict verdict;
    auto refuse = [&](std::string why) {
        verdict.reason = std::move(why);
        return verdict;
    };
    RecordingFacts facts = InspectRecording(job.recording, settings_.frameLimit);
    if (!facts.refusal.empty()) return refuse(facts.refusal);
    if (std::string why = IdentityRefusal(facts.header, identity_); !why.empty()) return refuse(why);
    json store = facts.header.value("store", json::object());
    if (std::string why = StartStoreRefusal(store); !why.empty()) return refuse(why);

    // Named after the report, which one worker holds at a time, so replays do not share a folder.
    // What an interrupted run left there is removed first.
    fs::path dir = fs::path(settings_.scratchDir) / ("report-" + std::to_string(job.report));
    auto putBack = [&](std::string why) {
        verdict.putBack = true;
        verdict.reason = std::move(why);
        return verdict;
    };
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "data", ec);
    {
        std::ofstream out(dir / "recording.jsonl", std::ios::binary);
        out.write(job.recording.data(), std::streamsize(job.recording.size()));
        // Closed before the test, because buffered bytes may fail to reach the disk only now.
        out.close();
        if (!out) {
            fs::remove_all(dir, ec);
            return putBack("the recording cannot be written to the scratch folder (is its disk full?)");
        }
    }
    ChildOutcome run = RunChild({settings_.gameBinary, "--headless", "--replay", "recording.jsonl", "--frames",
                                 std::to_string(settings_.frameLimit), "--data-dir", "data"},
                                ChildEnvironment(dir.string()), dir.string(), (dir / "output.txt").string(),
                                settings_.limits);
    // A replay that had less room than it may write could have failed for
    // want of room alone: that proves nothing about the run.
    bool cramped = FreeBytes(dir) < settings_.limits.fileBytes;
    // After the free space was measured: removing the folder gives room back and could hide a full
    // disk.
    fs::remove_all(dir, ec);
    std::string failure = DescribeFailure(run, settings_.limits);
    verdict.bestRound = failure.empty() ? BestRoundScore(run.output) : -1;
    // A replay that reaches the score counts even on a full disk; only a failure there is left
    // open.
    if ((!failure.empty() || verdict.bestRound < job.score) && cramped)
        return putBack("the scratch folder's disk is (nearly) full");
    if (!failure.empty()) {
        std::string complaint = ReplayComplaint(run.output);
        return refuse(complaint.empty() ? failure : failure + ": " + complaint);
    }
    // The best round may exceed the reported score but not fall short: with a best of 10500, a
    // report of 10500 passes and one of 10501 is refused.
    if (verdict.bestRound < job.score)
        return refuse("no round of the replay reaches the score " + std::to_string(job.score) +
                      (verdict.bestRound < 0 ? " (the replay plays no round)"
                                             : " (its best round scores " + std::to_string(verdict.bestRound) + ")"));
    verdict.verified = true;
    return verdict;
}

}  // namespace server
