#include "services/LeaderboardController.h"

#include "platform/engine/Engine.h"
#include "platform/sdk/GameServices.h"

// The game's high-score leaderboard, issued by the game-services provider.
#ifndef SLOWMO_LEADERBOARD_ID
#define SLOWMO_LEADERBOARD_ID "slowmo_arena_highscore"
#endif

engine::Ref<LeaderboardController> LeaderboardController::leaderboardController;

void LeaderboardController::StartUp() {
    if (!leaderboardController)
        leaderboardController = RefTo(this);
    else
        engine().Remove(object());
    auto& services = sdk::GameServices::Instance();
    services.Activate();
    // Signing in is attempted at every menu start; its outcome changes nothing.
    services.SignIn([](bool) {});
}

void LeaderboardController::AddScore(int64_t score) {
    sdk::GameServices::Instance().ReportScore(score, SLOWMO_LEADERBOARD_ID, [](bool) {});
}

void LeaderboardController::ShowLeaderboard() { sdk::GameServices::Instance().ShowLeaderboardScreen(); }

void LeaderboardController::Declare(engine::Declaration<LeaderboardController>& d) {
    d.Operation("ShowLeaderboard", &LeaderboardController::ShowLeaderboard);
}
