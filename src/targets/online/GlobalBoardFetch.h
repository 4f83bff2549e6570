#pragma once
// Fetches the global board for one period: its top, then (signed in) the
// player's part. Each answer is picked up by the next Poll, which sends the
// next request, so a slow or absent server never holds a frame.
#include <memory>
#include <optional>

#include "targets/online/GameServerTransport.h"
#include "targets/online/GlobalBoardView.h"

namespace targets {

class GlobalBoardFetch {
public:
    GlobalBoardFetch(std::shared_ptr<GameServerTransport> transport, bool thisWeek, size_t maxLines);
    GlobalBoardFetch(const GlobalBoardFetch&) = delete;
    GlobalBoardFetch& operator=(const GlobalBoardFetch&) = delete;

    // The board once every answer is in (or one failed); nothing before.
    std::optional<GlobalBoardView> Poll();

private:
    enum class Step { Top, SignIn, Me, Done };
    std::shared_ptr<GameServerTransport> transport_;
    bool thisWeek_;
    size_t maxLines_;
    Step step_ = Step::Top;
    std::shared_ptr<GameServerCall> call_;
    GameServerAnswer top_;
    std::optional<GlobalBoardView> view_;
};

}  // namespace targets
