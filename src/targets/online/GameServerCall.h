#pragma once
// A request to the leaderboard server under way: the transport finishes it
// (on any thread), the main thread polls it once a frame. Nothing waits.
#include <mutex>
#include <optional>

#include "targets/online/GameServerAnswer.h"

namespace targets {

class GameServerCall {
public:
    // The answer once it came; nothing before.
    std::optional<GameServerAnswer> Poll() const;
    void Finish(GameServerAnswer answer);

private:
    mutable std::mutex mutex_;
    std::optional<GameServerAnswer> answer_;
};

}  // namespace targets
