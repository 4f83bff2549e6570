#include "targets/desktop/GameServerSettings.h"

#include <cstdlib>

#include "targets/online/DeviceSecret.h"
#include "world/Settings.h"

namespace targets {

std::optional<GameServerClient> ConfiguredGameServer(const std::string& dataFolder, std::string& error) {
    // The variable wins over the settings file, as for every setting.
    const char* variable = std::getenv("SLOWMO_GAME_SERVER");
    std::string server = variable && *variable ? variable : world::Settings::Get(world::Settings::Text::GameServer);
    if (server.empty() || dataFolder.empty()) return std::nullopt;
    // The address first: no secret is made for a server it may not go to.
    if (error = GameServerClient(server, {}).AddressProblem(); !error.empty()) return std::nullopt;
    std::string secret = DeviceSecret(dataFolder, error);
    if (secret.empty()) return std::nullopt;
    return GameServerClient(server, secret);
}

}  // namespace targets
