#include "game/services/LeaderboardController.h"

#include "engine/core/Engine.h"
#include "sdk/GameServices.h"
#include "world/Settings.h"

namespace game {

namespace {
// Until the provider has issued one and the settings name it.
constexpr const char* kDefaultLeaderboardId = "slowmo_arena_highscore";
}  // namespace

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
    sdk::GameServices::Instance().ReportScore(score, LeaderboardId(), [](bool) {});
}

std::string LeaderboardController::LeaderboardId() {
    std::string id = world::Settings::Get(world::Settings::Text::LeaderboardId);
    return id.empty() ? kDefaultLeaderboardId : id;
}

void LeaderboardController::ShowLeaderboard() {
    sdk::GameServices::Instance().ShowLeaderboardScreen();
}

void LeaderboardController::Declare(engine::Declaration<LeaderboardController>& d) {
    d.Operation("ShowLeaderboard", &LeaderboardController::ShowLeaderboard);
}

}  // namespace game
