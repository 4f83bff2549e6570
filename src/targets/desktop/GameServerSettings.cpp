#include "targets/desktop/GameServerSettings.h"

#include <cstdlib>

#include "targets/online/DeviceSecret.h"

namespace targets {

std::optional<GameServerClient> ConfiguredGameServer(const std::string& dataFolder, std::string& error) {
    const char* server = std::getenv("SLOWMO_GAME_SERVER");
    if (!server || !*server || dataFolder.empty()) return std::nullopt;
    // The address first: no secret is made for a server it may not go to.
    if (error = GameServerClient(server, {}).AddressProblem(); !error.empty()) return std::nullopt;
    std::string secret = DeviceSecret(dataFolder, error);
    if (secret.empty()) return std::nullopt;
    return GameServerClient(server, secret);
}

}  // namespace targets
