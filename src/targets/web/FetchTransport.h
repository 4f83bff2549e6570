#pragma once
// The browser's way to the leaderboard server: the page's fetch, on the
// page's own origin (the server that serves the site serves the API). The
// answer comes back to the program between two frames; nothing waits.
#include <string>

#include "targets/online/GameServerTransport.h"

namespace targets::web {

class FetchTransport : public GameServerTransport {
public:
    std::shared_ptr<GameServerCall> Send(const GameServerRequest& request) override;
    void SetSecret(std::string secret) override { secret_ = std::move(secret); }
    const std::string& secret() const override { return secret_; }

private:
    std::string secret_;
};

}  // namespace targets::web
