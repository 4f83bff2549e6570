#pragma once
// How a target reaches the leaderboard server: the desktop over libcurl on a
// worker thread per request, the browser with the page's fetch. Each request
// carries the device's secret as its bearer token.
#include <memory>
#include <string>

#include "targets/online/GameServerCall.h"
#include "targets/online/GameServerRequest.h"

namespace targets {

class GameServerTransport {
public:
    virtual ~GameServerTransport() = default;
    // Starts the request; its answer comes to the call later.
    virtual std::shared_ptr<GameServerCall> Send(const GameServerRequest& request) = 0;
    // The device's secret; requests sent before it is set carry none.
    virtual void SetSecret(std::string secret) = 0;
    virtual const std::string& secret() const = 0;
};

}  // namespace targets
