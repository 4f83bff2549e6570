#pragma once
// The desktop's game services with a leaderboard server configured: scores
// are kept as on the device, and the leaderboard screen lists the server's
// global board instead of the local one.
#include "engine/core/Component.h"
#include "sdk/simulated/LocalGameServices.h"
#include "targets/desktop/GlobalLeaderboardScreen.h"

namespace targets {

class OnlineGameServices : public sdk::LocalGameServices {
public:
    OnlineGameServices(Settings settings, GameServerClient client);

    void ShowLeaderboardScreen() override;
    void ShowScreensIn(engine::Engine* engine) override;
    // The screen on display, or null.
    GlobalLeaderboardScreen* globalScreen() const;

private:
    GameServerClient client_;
    engine::Engine* engine_ = nullptr;
    engine::Ref<GlobalLeaderboardScreen> screen_;
};

}  // namespace targets
