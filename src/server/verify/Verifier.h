#pragma once
// Proves reports by replaying them: workers take pending reports from the
// store, check what can be read of the recording, replay it in the game's
// own binary as a child process under limits, and rank the score only when
// a round of the replay reaches it.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Metrics.h"
#include "server/Store.h"
#include "server/rules/GameIdentity.h"
#include "server/verify/ChildProcess.h"

namespace server {

struct VerifierSettings {
    std::string gameBinary;
    std::string scratchDir;  // each job works in a folder of its own here
    ChildLimits limits;
    uint64_t frameLimit = 36000;
    int workers = 1;
};

struct Verdict {
    bool verified = false;
    // No verdict: the scratch folder had no room, so the replay proved
    // nothing either way; the job goes back to the queue.
    bool putBack = false;
    std::string reason;  // why it was refused, or put back
    int64_t bestRound = -1;
};

class Verifier {
public:
    using LogLine = std::function<void(const std::string&)>;
    Verifier(Store& store, VerifierSettings settings, Metrics& metrics, LogLine log);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    // Asks the game which simulation it runs; false with `error` when the
    // game cannot tell.
    bool ReadIdentity(std::string& error);
    const GameIdentity& identity() const { return identity_; }
    void Start();
    // A report came in: a waiting worker wakes.
    void Notify();
    // Ends the workers once each has finished the job in hand (a replay is
    // bounded by its wall-clock limit).
    void Stop();

    // One report from recording to verdict, without the store.
    Verdict Verify(const VerificationJob& job) const;

private:
    void Work(int index);
    // Returns a job to the queue; one the store cannot take back now is
    // kept in `unreturned` and tried again before the next job.
    void PutBack(int64_t report, std::vector<int64_t>& unreturned);
    // Waits up to a second, or less when stopping.
    void Pause();

    Store& store_;
    VerifierSettings settings_;
    Metrics& metrics_;
    LogLine log_;
    GameIdentity identity_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t notifications_ = 0;
    std::atomic<bool> stopping_{false};
};

}  // namespace server
