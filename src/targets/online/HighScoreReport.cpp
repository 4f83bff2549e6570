#include "targets/online/HighScoreReport.h"

namespace targets {

namespace {
// A replay takes well under a second on an idle server; a busy one is asked
// for about five minutes before the report is left to the next start.
constexpr auto kAskEvery = std::chrono::seconds(1);
constexpr int kMostAsks = 300;

std::string Text(const nlohmann::json& body, const char* key) {
    auto it = body.is_object() ? body.find(key) : body.end();
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

HighScoreReport::HighScoreReport(std::shared_ptr<GameServerTransport> transport, int64_t score, std::string recording)
    : transport_(std::move(transport)), score_(score), recording_(std::move(recording)) {
    call_ = transport_->Send(GameServerRequest::SignIn(transport_->secret()));
}

void HighScoreReport::Fail(Stage stage, std::string why) {
    stage_ = stage;
    reason_ = std::move(why);
    step_ = Step::Done;
    call_.reset();
    recording_.clear();
}

bool HighScoreReport::FollowVerdict(const nlohmann::json& body) {
    std::string status = Text(body, "status");
    if (status == "refused") {
        Fail(Stage::Refused, Text(body, "reason"));
        return true;
    }
    if (status != "verified") return false;
    step_ = Step::Rank;
    call_ = transport_->Send(GameServerRequest::MyRank(false));
    return true;
}

void HighScoreReport::Poll() {
    if (step_ == Step::Done) return;
    if (!call_) {
        // Waiting to ask after the report again.
        if (Clock::now() < nextAsk_) return;
        call_ = transport_->Send(GameServerRequest::ReportState(id_));
        return;
    }
    std::optional<GameServerAnswer> answer = call_->Poll();
    if (!answer) return;
    call_.reset();
    // No answer at all is a server out of reach; an answer that refuses
    // (a recording too long for it, say) is a report it did not rank.
    if (!answer->ok()) return Fail(answer->status == 0 ? Stage::Failed : Stage::Refused, answer->error);
    const nlohmann::json& body = answer->body;
    switch (step_) {
        case Step::SignIn:
            step_ = Step::Report;
            call_ = transport_->Send(GameServerRequest::ReportScore(score_, recording_));
            return;
        case Step::Report:
            recording_.clear();
            if (!body.is_object() || !body.contains("report") || !body["report"].is_number_integer())
                return Fail(Stage::Failed, "the game server's answer names no report");
            id_ = body["report"].get<int64_t>();
            stage_ = Stage::Pending;
            step_ = Step::State;
            nextAsk_ = Clock::now() + kAskEvery;
            // A run sent before (every start sends the best one again) is
            // answered with its report as it stands: one judged already needs
            // no asking after.
            FollowVerdict(body);
            return;
        case Step::State:
            if (FollowVerdict(body)) return;
            if (++asked_ >= kMostAsks) return Fail(Stage::Pending, "the server has not verified it yet");
            nextAsk_ = Clock::now() + kAskEvery;
            return;
        case Step::Rank: {
            const nlohmann::json* you = body.is_object() && body.contains("you") ? &body["you"] : nullptr;
            if (!you || !you->is_object() || !you->contains("rank") || !(*you)["rank"].is_number_integer())
                return Fail(Stage::Failed, "the game server's board does not list the player");
            rank_ = (*you)["rank"].get<int64_t>();
            stage_ = Stage::Ranked;
            step_ = Step::Done;
            return;
        }
        case Step::Done: return;
    }
}

}  // namespace targets
