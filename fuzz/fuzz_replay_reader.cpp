// Any bytes as a replay file: read whole, checked, and either turned down
// with a message naming the line or played as the game plays one. A replay
// that reads starts from its seed, its scene and its store, with its advert
// recipe, and plays its first frames through the shipped scenes: its frame
// times, sticks, presses and scene loads reach the game, not only the reader.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderUpdate.h"
#include "game/GameComponents.h"
#include "sdk/AdNetwork.h"
#include "sdk/simulated/SimulatedAdNetwork.h"
#include "tools/Replay.h"
#include "tools/ReplayPlayer.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/SimulationVersion.h"
#include "world/Tuning.h"

namespace {

struct Game {
    engine::ComponentRegistry registry;
    std::unique_ptr<world::SceneLibrary> library;

    Game() {
        engine::Log::SetQuiet(true);
        game::RegisterAllComponents(registry);
        library = std::make_unique<world::SceneLibrary>(registry, world::FindAssetsDir());
    }
};

Game& TheGame() {
    static Game game;
    return game;
}

// Enough for the menu's start-up, a press that starts a round, a scene
// load between lines and a few physics steps.
constexpr int kFrames = 8;
constexpr double kMenuFrameTime = 1.0 / 60.0;

// What the game refuses before it plays (another simulation or tuning).
bool GamePlays(const tools::Replay::Header& header) {
    if (header.simulation && *header.simulation != world::kSimulationVersion) return false;
    return header.tuning.empty() || header.tuning == world::Tuning::Current().hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game& g = TheGame();
    std::string error;
    std::optional<tools::Replay> replay = tools::Replay::Read(std::string_view(reinterpret_cast<const char*>(data),
                                                                               size),
                                                              "fuzz.replay", error);
    if (!replay || !GamePlays(replay->header)) return 0;
    replay->FrameCount();

    const tools::Replay::Header& header = replay->header;
    world::ProgressStore::Reset();
    for (const auto& [key, value] : header.store) {
        if (auto* number = std::get_if<int32_t>(&value))
            world::ProgressStore::WriteInt(key, *number);
        else
            world::ProgressStore::WriteText(key, std::get<std::string>(value));
    }
    {
        engine::Engine running(header.seed);
        g.library->InstallInto(running);
        running.AddFrameEndHook(engine::UpdateRenderState);
        if (!header.ads.is_null()) {
            std::optional<sdk::SimulatedAdNetwork::Recipe> recipe = sdk::SimulatedAdNetwork::ReadRecipe(header.ads,
                                                                                                        error);
            if (recipe)
                sdk::UseAdNetwork(std::make_shared<sdk::SimulatedAdNetwork>(running, recipe->config,
                                                                            sdk::SimulatedAdNetwork::Runs::OnFrames),
                                  recipe->units);
        }
        tools::ReplayPlayer player(*replay);
        bool started = false;
        running.SetInputHook([&](engine::Engine& e) {
            if (started) player.Drive(e);
        });
        // As a run starts: the menu, then the recorded arena after one frame.
        bool loaded = running.LoadSceneNow(0);
        if (loaded && header.scene != 0) {
            running.RunFrame(kMenuFrameTime);
            loaded = running.LoadSceneNow(header.scene);
        }
        started = true;
        for (int i = 0; loaded && i < kFrames && !player.finished(); ++i) running.RunFrame(player.frameTime());
        sdk::ResetAdNetwork();
    }
    return 0;
}
