/*
 * Lets a score server take over reports and the leaderboard screen once it is known and a secret
 * is in hand. The constructor connects at once or sends a health probe first. DispatchPending
 * drives the rest: it polls the probe, then the current report, whose progress Tell prints. A
 * score that comes in during the probe waits in waiting_ and is started or dropped when the probe
 * ends.
 */
#include "targets/online/OnlineGameServices.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/Log.h"
#include "world/RegularFile.h"

namespace targets {

namespace {
// A recording is held to what a replay may hold.
constexpr size_t kRecordingBytes = 256u << 20;
}  // namespace

OnlineGameServices::OnlineGameServices(Settings settings, Server server)
    : LocalGameServices(std::move(settings)), server_(std::move(server)) {
    if (server_.probeFirst)
        probe_ = server_.transport->Send(GameServerRequest::Health());
    else
        Connect();
}

// An empty secret means failure, whatever `error` holds, and leaves online_ false. The transport
// gets the secret before online_ is set, so no report or global screen starts without it.
bool OnlineGameServices::Connect() {
    std::string error;
    std::string secret = server_.secret ? server_.secret(error) : std::string();
    if (secret.empty()) {
        std::printf("Game server: the local board is kept: %s\n", error.empty() ? "no secret" : error.c_str());
        return false;
    }
    server_.transport->SetSecret(std::move(secret));
    online_ = true;
    return true;
}

void OnlineGameServices::PollProbe() {
    std::optional<GameServerAnswer> answer = probe_->Poll();
    if (!answer) return;
    // Cleared whatever the answer says, and no second probe is sent: after a failed one the
    // services stay local for this object's life.
    probe_.reset();
    // A plain file server answers 404, or a page of its own.
    bool server = answer->ok() && answer->body.is_object() && answer->body.value("status", "") == "ok";
    // The order of the tests matters: the secret is asked for only after a server has answered, so
    // a 404 stops at the first test.
    if (server && Connect() && waiting_) StartReport(waiting_->first, waiting_->second);
    waiting_.reset();
}

// A second score during the probe replaces the first: 500 and then 800 leaves only 800 waiting.
// Offline with no probe out, nothing is sent.
void OnlineGameServices::ReportBestRun(int64_t highScore, const std::string& recordingPath) {
    if (highScore <= 0) return;
    if (probe_) {
        waiting_.emplace(highScore, recordingPath);
        return;
    }
    if (online_) StartReport(highScore, recordingPath);
}

void OnlineGameServices::StartReport(int64_t score, const std::string& path) {
    std::string error;
    auto recording = world::ReadRegularFile(path, kRecordingBytes, error);
    if (!recording) return;  // no run of this folder set the high score yet
    // The new report replaces the one before it, so both told flags are cleared for Tell to speak
    // again.
    report_ = std::make_unique<HighScoreReport>(server_.transport, score, std::move(*recording));
    toldAnswer_ = toldEnd_ = false;
}

sdk::GameServices::BestReport OnlineGameServices::bestReport() const {
    return report_ ? report_->state() : BestReport{};
}

void OnlineGameServices::DispatchPending() {
    LocalGameServices::DispatchPending();
    if (probe_) PollProbe();
    if (report_) {
        report_->Poll();
        Tell();
    }
}

void OnlineGameServices::Tell() {
    BestReport state = report_->state();
    auto score = static_cast<long long>(state.score);
    if (report_->answered() && !toldAnswer_) {
        toldAnswer_ = true;
        if (report_->id() > 0)
            std::printf("Game server: the high score %lld was reported (report %lld, pending until verified)\n", score,
                        static_cast<long long>(report_->id()));
        else
            std::printf("Game server: the high score %lld was not reported: %s\n", score, report_->reason().c_str());
    }
    // Needs a positive id, so a report that got none is told of only by the block above. One
    // already settled when its answer arrives prints both lines in one call.
    if (!toldEnd_ && report_->id() > 0 && state.stage != BestReport::Stage::Pending) {
        toldEnd_ = true;
        if (state.stage == BestReport::Stage::Ranked)
            std::printf("Game server: the high score %lld is verified, rank %lld of all time\n", score,
                        static_cast<long long>(state.rank));
        else
            std::printf("Game server: the high score %lld is not ranked: %s\n", score, report_->reason().c_str());
    }
    std::fflush(stdout);
}

void OnlineGameServices::FinishReports(double seconds) {
    if (!report_ || report_->answered()) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Polls here because nothing in this loop calls DispatchPending. It waits for the answer, not
    // for the verification: 2 seconds allow at most about 200 polls, 10 ms apart.
    while (!report_->answered() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        report_->Poll();
    }
    if (report_->answered())
        Tell();
    else
        std::printf(
            "Game server: the report of the high score %lld is still under way; the next start sends it again\n",
            static_cast<long long>(report_->state().score));
    std::fflush(stdout);
}

void OnlineGameServices::ShowScreensIn(engine::Engine* engine) {
    LocalGameServices::ShowScreensIn(engine);
    engine_ = engine;
}

void OnlineGameServices::ShowLeaderboardScreen() {
    if (!online_) return LocalGameServices::ShowLeaderboardScreen();
    if (!localUser().signedIn || globalScreen()) return;
    if (!engine_) {
        engine::Log::Write("Leaderboard screen: there is no window to show it in.");
        return;
    }
    GlobalLeaderboardScreen& screen = GlobalLeaderboardScreen::Open(*engine_, server_.transport);
    screen_ = screen.RefTo(&screen);
}

GlobalLeaderboardScreen* OnlineGameServices::globalScreen() const {
    GlobalLeaderboardScreen* s = screen_.get();
    return s && !s->closed() ? s : nullptr;
}

}  // namespace targets
