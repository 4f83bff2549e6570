/*
 * Holds the process-wide provider in one slot: Instance creates an in-memory local one when the
 * slot is empty, and Install destroys the provider it replaces, so a reference from Instance must
 * not be kept across an Install.
 */
#include "sdk/GameServices.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "sdk/simulated/LocalGameServices.h"

namespace sdk {

namespace {
std::unique_ptr<GameServices>& Slot() {
    static std::unique_ptr<GameServices> services;
    return services;
}
}  // namespace

GameServices::Settings GameServices::Settings::FromEnvironment(std::string dataFolder) {
    const char* name = std::getenv("SLOWMO_PLAYER_NAME");
    // A variable set to an empty string counts as unset; leaderboardId stays empty.
    return {std::move(dataFolder), name && *name ? std::string(name) : std::string()};
}

GameServices& GameServices::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<LocalGameServices>(LocalGameServices::Settings{});
    return *slot;
}

void GameServices::Install(std::unique_ptr<GameServices> services) {
    Slot() = std::move(services);
}

void DispatchGameServicesEachFrame(engine::Engine& engine) {
    // The provider is looked up each frame, so a later Install takes over.
    engine.AddFrameEndHook([](engine::Engine&) { GameServices::Instance().DispatchPending(); });
}

}  // namespace sdk
