#pragma once
// At start-up, the player's high score goes to the leaderboard server named
// by SLOWMO_GAME_SERVER, with the recording of the run that set it, on a
// worker thread. The device's secret is made once and kept in
// "game-server.secret" in the data folder, readable by its owner only.
// Without a server, a high score or its recording, nothing is sent.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "targets/desktop/GameServerClient.h"

class BestRunReport {
public:
    // Nothing when there is nothing to report; a line says why when a
    // configured report cannot start.
    static std::unique_ptr<BestRunReport> Start(const std::string& dataFolder, int32_t highScore);
    // The client of the server SLOWMO_GAME_SERVER names, with this data
    // folder's secret; nothing without a server (`error` empty) or when the
    // secret or the address is unusable (`error` says why).
    static std::optional<GameServerClient> ConfiguredClient(const std::string& dataFolder, std::string& error);
    // Waits up to `seconds` for the answer and prints one line about it.
    void Finish(double seconds);

private:
    BestRunReport(GameServerClient client, int32_t score, std::string recording);
    int32_t score_;
    BackgroundScoreReport report_;
    bool finished_ = false;
};
