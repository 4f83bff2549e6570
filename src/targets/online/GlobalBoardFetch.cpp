/*
 * Chains up to three requests, the board's top, the sign-in and the player's rank, where step_
 * names the one call_ is waiting for. The constructor sends the first, and Poll sends the others.
 */
#include "targets/online/GlobalBoardFetch.h"

namespace targets {

namespace {
constexpr int kTop = 10;
}

GlobalBoardFetch::GlobalBoardFetch(std::shared_ptr<GameServerTransport> transport, bool thisWeek, size_t maxLines)
    : transport_(std::move(transport)), thisWeek_(thisWeek), maxLines_(maxLines) {
    call_ = transport_->Send(GameServerRequest::Board(thisWeek_, kTop));
}

std::optional<GlobalBoardView> GlobalBoardFetch::Poll() {
    // Polling after the end gives the kept view again; call_ is already released by then.
    if (step_ == Step::Done) return view_;
    std::optional<GameServerAnswer> answer = call_->Poll();
    if (!answer) return std::nullopt;
    auto finish = [&](const GameServerAnswer& me) {
        view_ = MakeGlobalBoardView(top_, me, maxLines_);
        step_ = Step::Done;
        call_.reset();
        return view_;
    };
    switch (step_) {
        case Step::Top:
            top_ = std::move(*answer);
            // Without the top there is no board, so the player's part is not asked for.
            if (!top_.ok()) return finish({});
            step_ = Step::SignIn;
            call_ = transport_->Send(GameServerRequest::SignIn(transport_->secret()));
            return std::nullopt;
        case Step::SignIn:
            // A failed sign-in still shows the top rows; its answer stands in for the player's
            // part and supplies the reason in the status line.
            if (!answer->ok()) return finish(*answer);
            step_ = Step::Me;
            call_ = transport_->Send(GameServerRequest::MyRank(thisWeek_));
            return std::nullopt;
        case Step::Me:
        case Step::Done: break;
    }
    return finish(*answer);
}

}  // namespace targets
