#include "targets/online/GameServerCall.h"

namespace targets {

GameServerAnswer GameServerAnswer::From(long status, const std::string& body) {
    GameServerAnswer answer;
    answer.status = status;
    answer.body = nlohmann::json::parse(body, nullptr, false);
    if (answer.body.is_discarded()) answer.body = nullptr;
    if (status < 200 || status >= 300) {
        answer.error = "the game server answered " + std::to_string(status);
        if (answer.body.is_object() && answer.body.contains("error") && answer.body["error"].is_string())
            answer.error += ": " + answer.body["error"].get<std::string>();
    }
    return answer;
}

GameServerRequest GameServerRequest::Health() {
    return {"GET", "/api/v1/health", {}};
}

GameServerRequest GameServerRequest::SignIn(const std::string& secret) {
    return {"POST", "/api/v1/sign-in", nlohmann::json{{"secret", secret}}.dump()};
}

GameServerRequest GameServerRequest::ReportScore(int64_t score, const std::string& recording) {
    return {"POST", "/api/v1/scores",
            nlohmann::json{{"score", score}, {"recording", recording}}.dump(-1, ' ', false,
                                                                            nlohmann::json::error_handler_t::replace)};
}

GameServerRequest GameServerRequest::ReportState(int64_t report) {
    return {"GET", "/api/v1/reports/" + std::to_string(report), {}};
}

GameServerRequest GameServerRequest::MyRank(bool thisWeek) {
    return {"GET", std::string("/api/v1/board/me?period=") + (thisWeek ? "week" : "all"), {}};
}

GameServerRequest GameServerRequest::Board(bool thisWeek, int top) {
    return {"GET",
            std::string("/api/v1/board?period=") + (thisWeek ? "week" : "all") + "&top=" + std::to_string(top),
            {}};
}

std::optional<GameServerAnswer> GameServerCall::Poll() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

void GameServerCall::Finish(GameServerAnswer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

}  // namespace targets
