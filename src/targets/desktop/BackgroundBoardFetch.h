#pragma once
// Signs in and fetches the global board (its top and the player's part) for
// one period on a worker thread; the screen polls once a frame, so a slow or
// absent server never holds a frame.
#include <memory>
#include <optional>

#include "targets/desktop/GlobalBoardView.h"

namespace targets {

class BackgroundBoardFetch {
public:
    BackgroundBoardFetch(GameServerClient client, bool thisWeek, size_t maxLines);
    BackgroundBoardFetch(const BackgroundBoardFetch&) = delete;
    BackgroundBoardFetch& operator=(const BackgroundBoardFetch&) = delete;

    // The board once both answers are in (or the first failed); nothing before.
    std::optional<GlobalBoardView> Poll();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace targets
