/*
 * Builds the method, path and JSON body of each request as plain values; sending them is left to
 * the transport.
 */
#include "targets/online/GameServerRequest.h"

#include <nlohmann/json.hpp>

namespace targets {

GameServerRequest GameServerRequest::Health() {
    return {"GET", "/api/v1/health", {}};
}

GameServerRequest GameServerRequest::SignIn(const std::string& secret) {
    return {"POST", "/api/v1/sign-in", nlohmann::json{{"secret", secret}}.dump()};
}

GameServerRequest GameServerRequest::ReportScore(int64_t score, const std::string& recording) {
    // A recording may hold bytes that are not UTF-8, on which a plain dump() throws; the replace
    // handler writes U+FFFD for them instead. The -1 keeps the JSON on one line.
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
    // Board(true, 10) gives "/api/v1/board?period=week&top=10"; `top` goes in as passed.
    return {"GET",
            std::string("/api/v1/board?period=") + (thisWeek ? "week" : "all") + "&top=" + std::to_string(top),
            {}};
}

}  // namespace targets
