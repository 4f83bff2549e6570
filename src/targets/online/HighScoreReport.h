#pragma once
// The report of a high score with the recording that proves it, followed
// until the server has ranked it: sign in, send, ask after the report every
// second while the server replays the run, then read the player's all-time
// rank. Driven by Poll once a frame; nothing waits.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "sdk/GameServices.h"
#include "targets/online/GameServerTransport.h"

namespace targets {

class HighScoreReport {
public:
    using Stage = sdk::GameServices::BestReport::Stage;

    HighScoreReport(std::shared_ptr<GameServerTransport> transport, int64_t score, std::string recording);
    HighScoreReport(const HighScoreReport&) = delete;
    HighScoreReport& operator=(const HighScoreReport&) = delete;

    // Picks up an answer and sends the next request when one is due.
    void Poll();
    sdk::GameServices::BestReport state() const { return {stage_, score_, rank_}; }
    // Why the report failed or was refused; empty otherwise.
    const std::string& reason() const { return reason_; }
    // The server's number of the report once it accepted it; 0 before.
    int64_t id() const { return id_; }
    // Whether the server has answered the report itself (accepted or not).
    bool answered() const { return step_ > Step::Report; }

private:
    enum class Step { SignIn, Report, State, Rank, Done };
    using Clock = std::chrono::steady_clock;
    void Fail(Stage stage, std::string why);
    // Moves on when the report's state in `body` is a verdict; false while it waits.
    bool FollowVerdict(const nlohmann::json& body);

    std::shared_ptr<GameServerTransport> transport_;
    int64_t score_;
    std::string recording_;
    Step step_ = Step::SignIn;
    Stage stage_ = Stage::Sending;
    std::shared_ptr<GameServerCall> call_;
    Clock::time_point nextAsk_{};
    int asked_ = 0;
    int64_t id_ = 0;
    int64_t rank_ = 0;
    std::string reason_;
};

}  // namespace targets
