#pragma once
// One request to the leaderboard server's API (docs/game-server.md): the
// paths and bodies both targets send.
#include <cstdint>
#include <string>

namespace targets {

struct GameServerRequest {
    std::string method;  // "GET" or "POST"
    std::string path;    // from "/api/v1/"
    std::string body;    // JSON; empty for a GET

    static GameServerRequest Health();
    static GameServerRequest SignIn(const std::string& secret);
    static GameServerRequest ReportScore(int64_t score, const std::string& recording);
    static GameServerRequest ReportState(int64_t report);
    static GameServerRequest MyRank(bool thisWeek);
    // The best `top` (1 to 100) of all time or of this week.
    static GameServerRequest Board(bool thisWeek, int top);
};

}  // namespace targets
