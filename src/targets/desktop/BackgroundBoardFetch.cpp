/*
 * Asks for the board, then the player's rank, on a detached thread and leaves the finished view in
 * state both sides own, which Poll copies under the lock.
 */
#include "targets/desktop/BackgroundBoardFetch.h"

#include <mutex>
#include <thread>

namespace targets {

namespace {
constexpr int kTop = 10;
}

struct BackgroundBoardFetch::Shared {
    std::mutex mutex;
    std::optional<GlobalBoardView> view;
};

BackgroundBoardFetch::BackgroundBoardFetch(GameServerClient client, bool thisWeek, size_t maxLines)
    : shared_(std::make_shared<Shared>()) {
    // Detached: a screen closed before the answer leaves the thread to
    // finish into the shared state alone.
    std::thread([shared = shared_, client = std::move(client), thisWeek, maxLines]() mutable {
        GameServerAnswer top = client.Board(thisWeek, kTop);
        GameServerAnswer me;
        if (top.ok()) {
            me = client.SignIn();
            // A failed sign-in stays in `me` and reaches the view in place of the rank.
            if (me.ok()) me = client.MyRank(thisWeek);
        }
        // Built before the lock is taken, so Poll never waits on this work.
        GlobalBoardView view = MakeGlobalBoardView(top, me, maxLines);
        std::lock_guard lock(shared->mutex);
        shared->view = std::move(view);
    }).detach();
}

std::optional<GlobalBoardView> BackgroundBoardFetch::Poll() {
    std::lock_guard lock(shared_->mutex);
    return shared_->view;
}

}  // namespace targets
