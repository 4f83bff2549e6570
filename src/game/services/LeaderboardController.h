#pragma once
// Connects the menu to the game services: signs the local user in at every
// menu start-up, reports the stored high score and opens the leaderboard
// screen. Lives with the menu scene; each menu load brings a new one.
#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"

namespace game {

class LeaderboardController : public engine::Behaviour {
public:
    void StartUp() override;

    void AddScore(int64_t score);
    void ShowLeaderboard();

    // The game's high-score leaderboard as the settings name it, else the
    // built-in one.
    static std::string LeaderboardId();

    static void Declare(engine::Declaration<LeaderboardController>& d);

private:
    // The live instance; one whose object ended with its scene reads as none.
    static engine::Ref<LeaderboardController> leaderboardController;
};

}  // namespace game
