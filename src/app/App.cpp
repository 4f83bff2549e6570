#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "app/Balance.h"
#include "app/DataFolder.h"
#include "app/TuningChoice.h"
#include "engine/core/Log.h"
#include "engine/render/RenderUpdate.h"
#include "game/GameComponents.h"
#include "game/services/LeaderboardController.h"
#include "sdk/FeedbackMail.h"
#include "sdk/GameServices.h"
#include "sdk/simulated/SimulatedAdNetwork.h"
#include "targets/Target.h"
#include "tools/balance/BalanceLoadout.h"
#include "world/ProgressStore.h"
#include "world/Settings.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace app {

namespace {

uint64_t SeedFromClock() {
    auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seq{uint32_t(ticks), uint32_t(uint64_t(ticks) >> 32), std::random_device{}()};
    uint32_t words[2];
    seq.generate(words, words + 2);
    // Kept below 2^53 so the printed seed survives any tool that reads it as a double.
    return ((uint64_t(words[0]) << 32) | words[1]) & ((uint64_t(1) << 53) - 1);
}

}  // namespace

bool HasDisplay() {
    return targets::Target::Instance().HasDisplay();
}

int App::Run() {
    if (!InstallTuning(options_.tuning)) return 1;
    if (!options_.replay.empty() && !LoadReplay()) return 1;
    seed_ = options_.seed ? *options_.seed : SeedFromClock();
    std::printf("Slowmo Arena %s, seed %llu\n", SLOWMO_VERSION, static_cast<unsigned long long>(seed_));
    if (!options_.tuning.empty())
        std::printf("Tuning: %s (%s)\n", options_.tuning.c_str(), world::Tuning::Current().hash.c_str());
    std::fflush(stdout);
    if (!options_.balanceMerge.empty()) return MergeBalance(options_);
    if (options_.balance) return RunBalance(options_, seed_);

    bool headless = options_.headless;
    if (!headless && !HasDisplay()) {
        std::printf("No display: running headless.\n");
        headless = true;
    }
    // Runs the player does not play leave the player's progress alone,
    // unless a data folder is named for them: nobody plays a headless run
    // (a script's frames without input still die and count the deaths that
    // time the adverts).
    playsOnACopy_ = options_.dataDir.empty() && !replay_ &&
                    (options_.autopilot || headless || !options_.loadout.empty());
    if (const tools::BalanceLoadout* loadout = tools::BalanceLoadout::Find(options_.loadout);
        loadout && !loadout->WithinBudget()) {
        std::fprintf(stderr, "The loadout %s costs %d health, and the shop takes less than %d with this tuning.\n",
                     options_.loadout.c_str(), loadout->HealthCost(), world::Tuning::Current().healthBudget);
        return 1;
    }
    if (!OpenStore()) return 1;
    if (const tools::BalanceLoadout* loadout = tools::BalanceLoadout::Find(options_.loadout)) loadout->WriteToStore();

    engine_ = std::make_unique<engine::Engine>(seed_);
    // Only a profile file reads the phases' times.
    engine_->profile().SetOn(!options_.profile.empty());
    game::RegisterAllComponents(registry_);
    assets_ = world::FindAssetsDir();
    std::printf("Assets: %s\n", assets_.c_str());
    scenes_ = std::make_unique<world::SceneLibrary>(registry_, assets_);
    engine_->SetSceneBuilder([this](engine::Engine& e, int index) { return BuildScene(e, index); });
    engine_->AddFrameEndHook(engine::UpdateRenderState);
    sdk::DispatchGameServicesEachFrame(*engine_);
    // Headless runs keep the network that never fills, so the same seed
    // repeats the same run; a recording plays the adverts it recorded.
    if (replay_ && !replay_->header.ads.is_null()) {
        UseRecordedAdNetwork();
    } else if (headless && options_.adFillRate) {
        // Asked for: the simulated network on the frames, which a recording
        // carries and its replay plays back.
        sdk::SimulatedAdNetwork::Config config = sdk::SimulatedAdNetwork::Config::FromEnvironment();
        config.fillRate = *options_.adFillRate;
        config.seed = seed_;
        sdk::UseAdNetwork(std::make_shared<sdk::SimulatedAdNetwork>(*engine_, config,
                                                                    sdk::SimulatedAdNetwork::Runs::OnFrames),
                          sdk::SimulatedAdNetwork::WithDesktopIds(world::Settings::Ads()));
    } else if (!headless) {
        sdk::UseAdNetwork(targets::Target::Instance().MakeAdNetwork(*engine_),
                          sdk::SimulatedAdNetwork::WithDesktopIds(world::Settings::Ads()));
    }
    sdk::GameServices::Instance().ShowScreensIn(engine_.get());
    // One transaction per frame: a crash loses at most the frame being played.
    // The target makes a commit that changed something durable.
    engine_->AddFrameEndHook([](engine::Engine&) {
        if (world::ProgressStore::Commit()) targets::Target::Instance().StoreChanged();
    });

    if (headless) return Finish(RunHeadless());
    // The target drives the frames; in a browser they go on after this returns.
    RunWindowed();
    return exitCode_;
}

int App::Finish(int code) {
    running_ = false;
    sdk::ResetAdNetwork();
    sdk::GameServices::Instance().ShowScreensIn(nullptr);
    // The scene's objects end before the store closes, so nothing they write
    // at the end is lost.
    engine_.reset();
    if (!WriteStateDump()) code = 1;
    if (!world::ProgressStore::Close()) {
        std::fprintf(stderr, "Progress could not be saved.\n");
        // A script must not take a run whose progress is lost for a good one.
        if (headless_ && code == 0) code = 1;
    }
    if (!copy_.empty()) RemoveDataFolderCopy(copy_);
    targets::Target::Instance().StoreChanged();
    // Every window, device and font is gone: the target's own libraries go last.
    targets::Target::Instance().Quit();
    exitCode_ = code;
    return code;
}

// The settings, the mail account and the game services all live beside the
// progress store; without a usable folder they run from the defaults and the
// environment, in memory.
void App::StartServices(const std::string& dataFolder) {
    world::Settings::Load(dataFolder);
    sdk::FeedbackMail::Install(targets::Target::Instance().MakeFeedbackMail());
    sdk::GameServices::Settings services = sdk::GameServices::Settings::FromEnvironment(dataFolder);
    if (auto name = world::Settings::Get(world::Settings::Text::PlayerName); !name.empty()) services.userName = name;
    services.leaderboardId = game::LeaderboardController::LeaderboardId();
    sdk::GameServices::Install(targets::Target::Instance().MakeGameServices(std::move(services)));
}

bool App::OpenStore() {
    if (replay_) return OpenReplayStore();
    DataFolder folder = ChooseDataFolder(options_.dataDir);
    // Progress another keeps is shown as it is, and played on a copy.
    if (folder.error.empty() && (playsOnACopy_ || folder.keptByAnother)) {
        DataFolder copy = CopyOfDataFolder(folder.path);
        if (copy.error.empty()) {
            std::printf("%s: it plays on a copy of the progress, which is left as it was.\n",
                        folder.keptByAnother ? "The progress is kept by another run" : "Not the player's own round");
            copy_ = copy.path;
        }
        folder = copy;
    }
    StartServices(folder.error.empty() ? folder.path : std::string());
    if (!folder.error.empty()) {
        std::fprintf(stderr, "%s\n", folder.error.c_str());
        // A folder asked for by name must be usable; the default one may
        // fail (a read-only home) and the game then plays without saving.
        if (!options_.dataDir.empty()) return false;
        std::fprintf(stderr, "Progress will not be saved.\n");
        return true;
    }
    std::string path = (std::filesystem::path(folder.path) / "progress.db").string();
    if (!world::ProgressStore::Open(path)) {
        std::fprintf(stderr, "The progress store '%s' cannot be used; progress will not be saved.\n", path.c_str());
        return options_.dataDir.empty();
    }
    std::printf("Progress: %s%s\n", path.c_str(),
                world::ProgressStore::ReadOnly() ? " (read-only: nothing will be saved)" : "");
    // The player's own high score, with the run that proves it, to the
    // online board when the target has one configured (a retry at every start).
    if (!playsOnACopy_)
        sdk::GameServices::Instance().ReportBestRun(world::ProgressStore::ReadInt(world::contract::key::HighScore),
                                                    (std::filesystem::path(folder.path) / kBestRunFile).string());
    return true;
}

bool App::BuildScene(engine::Engine& engine, int index) {
    sceneErrors_.clear();
    bool ok = scenes_->Build(engine, index, &sceneErrors_);
    // At start the report goes to the terminal (StartScenes); later loads
    // have only the log.
    if (!ok && started_)
        for (const auto& e : sceneErrors_) engine::Log::Write(e);
    return ok;
}

bool App::StartScenes() {
    auto failed = [&](int index) {
        std::fprintf(stderr, "Scene %d failed to load (assets: %s):\n", index, assets_.c_str());
        for (const auto& e : sceneErrors_) std::fprintf(stderr, "  %s\n", e.c_str());
        return false;
    };
    if (!engine_->LoadSceneNow(0)) return failed(0);
    // A recording of one round starts at its arena's load, from what the
    // rounds before it left: the menu's start-up makes the objects that the
    // session keeps across scenes, then the store and the engine are as the
    // arena found them.
    if (replay_ && replay_->header.round) {
        engine_->RunFrame(kHeadlessFrameTime);
        WriteReplayStore();
        if (const nlohmann::json& ads = replay_->header.round->ads; !ads.is_null()) {
            if (std::string why = sdk::CurrentAdNetwork()->RestoreCarriedState(ads); !why.empty()) {
                std::fprintf(stderr, "The replay cannot be played: %s: %s.\n", options_.replay.c_str(), why.c_str());
                return false;
            }
        }
        if (!engine_->LoadSceneFrom(replay_->header.scene, replay_->header.round->engine))
            return failed(replay_->header.scene);
        started_ = true;
        return true;
    }
    if (options_.scene && *options_.scene != 0) {
        int arena = *options_.scene;
        if (arena >= world::SceneLibrary::SceneCount()) {
            std::fprintf(stderr, "There is no scene %d (scenes 0 to %d).\n", arena,
                         world::SceneLibrary::SceneCount() - 1);
            return false;
        }
        // The menu's start-up runs first, as when a player starts a round.
        engine_->RunFrame(kHeadlessFrameTime);
        if (!engine_->LoadSceneNow(arena)) return failed(arena);
    }
    started_ = true;
    return true;
}

void App::PrintSummary(const char* how) const {
    std::printf("%s: scene %d, %llu frames, %.3f s of game time\n", how, engine_->ActiveSceneIndex(),
                static_cast<unsigned long long>(engine_->FrameCount()), engine_->Time());
    std::fflush(stdout);
}

}  // namespace app
