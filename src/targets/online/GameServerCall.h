#pragma once
// One request to the leaderboard server (docs/game-server.md) and its answer,
// as every target's transport carries it: the desktop's over libcurl on a
// worker thread, the browser's with the page's fetch. Nothing here waits:
// the main thread polls a call once a frame.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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

// A request under way: the transport finishes it (on any thread), the main
// thread polls it.
class GameServerCall {
public:
    std::optional<GameServerAnswer> Poll() const;
    void Finish(GameServerAnswer answer);

private:
    mutable std::mutex mutex_;
    std::optional<GameServerAnswer> answer_;
};

// How a target reaches the server: each request sent with the device's
// secret as its bearer token.
class GameServerTransport {
public:
    virtual ~GameServerTransport() = default;
    virtual std::shared_ptr<GameServerCall> Send(const GameServerRequest& request) = 0;
    // The device's secret; requests sent before it is set carry none.
    virtual void SetSecret(std::string secret) = 0;
    virtual const std::string& secret() const = 0;
};

}  // namespace targets
