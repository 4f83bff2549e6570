#pragma once
// Which leaderboard server the desktop game reports to: the one
// SLOWMO_GAME_SERVER names, else the settings file's "gameServer". Only an
// address that may carry the device's secret is used (https, or plain http
// to this machine).
#include <optional>
#include <string>

#include "targets/desktop/GameServerClient.h"

namespace targets {

// The client of the configured server with this data folder's secret (made
// on first use); nothing without a server (`error` empty) or when the
// address or the secret is unusable (`error` says why).
std::optional<GameServerClient> ConfiguredGameServer(const std::string& dataFolder, std::string& error);

}  // namespace targets
