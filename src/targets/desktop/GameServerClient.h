#pragma once
// The desktop's client of the leaderboard server (docs/game-server.md), over
// libcurl: an anonymous device account made from a 128-bit secret, score
// reports with the recording that proves them, and the player's rank. TLS
// certificates and names are always verified; plain http goes only to this
// machine, since the secret travels in every request. Each call blocks for
// at most about 20 seconds: run it off the main thread (CurlTransport).
#include <cstdint>
#include <string>

#include "targets/online/GameServerAnswer.h"
#include "targets/online/GameServerRequest.h"

namespace targets {

class GameServerClient {
public:
    // `server` is the base address ("https://board.example.org"); `caFile`
    // trusts that certificate authority instead of the system's.
    GameServerClient(std::string server, std::string secret, std::string caFile = {});

    // 128 random bits from the system's random source, as 32 hex digits.
    static std::string NewSecret();
    // Empty when the address may carry the secret; else why not.
    std::string AddressProblem() const;

    GameServerAnswer Send(const GameServerRequest& request) const;
    GameServerAnswer SignIn() const { return Send(GameServerRequest::SignIn(secret_)); }
    GameServerAnswer ReportScore(int64_t score, const std::string& recording) const {
        return Send(GameServerRequest::ReportScore(score, recording));
    }
    GameServerAnswer ReportState(int64_t report) const { return Send(GameServerRequest::ReportState(report)); }
    GameServerAnswer MyRank(bool thisWeek = false) const { return Send(GameServerRequest::MyRank(thisWeek)); }
    // The best `top` (1 to 100) of all time or of this week.
    GameServerAnswer Board(bool thisWeek, int top) const { return Send(GameServerRequest::Board(thisWeek, top)); }

    const std::string& secret() const { return secret_; }
    void SetSecret(std::string secret) { secret_ = std::move(secret); }

private:
    std::string server_, secret_, caFile_;
};

}  // namespace targets
