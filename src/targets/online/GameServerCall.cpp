/*
 * Passes one answer between threads under a mutex; Poll copies it, so polling again gives it
 * again.
 */
#include "targets/online/GameServerCall.h"

namespace targets {

std::optional<GameServerAnswer> GameServerCall::Poll() const {
    std::lock_guard lock(mutex_);
    return answer_;
}

void GameServerCall::Finish(GameServerAnswer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
}

}  // namespace targets
