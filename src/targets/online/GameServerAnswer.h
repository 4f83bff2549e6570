#pragma once
// The leaderboard server's answer to one request (docs/game-server.md), as
// every target's transport hands it back.
#include <string>

#include <nlohmann/json.hpp>

namespace targets {

struct GameServerAnswer {
    long status = 0;      // the HTTP status; 0 when no answer came
    nlohmann::json body;  // the answer's JSON, or null
    std::string error;    // why no usable answer came; never holds the secret
    bool ok() const { return status >= 200 && status < 300 && error.empty(); }
    // From the status and the body's text as they came; `error` says what
    // went wrong beside the status.
    static GameServerAnswer From(long status, const std::string& body);
};

}  // namespace targets
