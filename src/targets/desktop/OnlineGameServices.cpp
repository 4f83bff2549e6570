/*
 * Opens the global leaderboard screen in the engine's window and remembers it, so that a second
 * request while it is open does nothing. ShowScreensIn has to supply the engine first; until then
 * a request only writes a log line.
 */
#include "targets/desktop/OnlineGameServices.h"

#include "engine/core/Log.h"

namespace targets {

OnlineGameServices::OnlineGameServices(Settings settings, GameServerClient client)
    : LocalGameServices(std::move(settings)), client_(std::move(client)) {}

void OnlineGameServices::ShowScreensIn(engine::Engine* engine) {
    LocalGameServices::ShowScreensIn(engine);
    engine_ = engine;
}

void OnlineGameServices::ShowLeaderboardScreen() {
    if (!localUser().signedIn || globalScreen()) return;
    if (!engine_) {
        engine::Log::Write("Leaderboard screen: there is no window to show it in.");
        return;
    }
    GlobalLeaderboardScreen& screen = GlobalLeaderboardScreen::Open(*engine_, client_);
    screen_ = screen.RefTo(&screen);
}

// A screen that has closed counts as none, so the leaderboard can be opened again.
GlobalLeaderboardScreen* OnlineGameServices::globalScreen() const {
    GlobalLeaderboardScreen* s = screen_.get();
    return s && !s->closed() ? s : nullptr;
}

}  // namespace targets
