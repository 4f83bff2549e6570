#pragma once
// The desktop's way to the leaderboard server: each request on a worker
// thread of its own, over libcurl (GameServerClient), so that no frame waits
// on the network.
#include "targets/desktop/GameServerClient.h"
#include "targets/online/GameServerTransport.h"

namespace targets {

class CurlTransport : public GameServerTransport {
public:
    explicit CurlTransport(GameServerClient client) : client_(std::move(client)) {}

    std::shared_ptr<GameServerCall> Send(const GameServerRequest& request) override;
    void SetSecret(std::string secret) override { client_.SetSecret(std::move(secret)); }
    const std::string& secret() const override { return client_.secret(); }

private:
    GameServerClient client_;
};

}  // namespace targets
