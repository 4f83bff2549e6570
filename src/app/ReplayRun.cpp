// Every run is recorded, unless it plays a replay; a replay is the run's only
// input and starts from the seed, scene and progress it recorded.
#include <cstdio>
#include <filesystem>

#include "app/App.h"
#include "app/DataFolder.h"
#include "sdk/AdNetwork.h"
#include "sdk/simulated/SimulatedAdNetwork.h"
#include "targets/Target.h"
#include "tools/FrameProfileFile.h"
#include "tools/StateDump.h"
#include "world/ProgressStore.h"
#include "world/SimulationVersion.h"
#include "world/Tuning.h"

namespace app {

// Loads the file of options_.replay and readies its player; on false the reason is on stderr and
// no player exists. The run's tuning table has to be installed first, because its hash is compared
// here. A header without a simulation number or a tuning hash passes that check, and a different
// program version draws just a warning.
bool App::LoadReplay() {
    std::string error;
    std::optional<tools::Replay> replay = tools::Replay::Load(options_.replay, error);
    if (!replay) {
        std::fprintf(stderr, "The replay cannot be played: %s\n", error.c_str());
        return false;
    }
    const tools::Replay::Header& header = replay->header;
    // Another table or another simulation would play the same input out
    // otherwise, so such a replay is refused rather than shown wrong.
    if (header.simulation && *header.simulation != world::kSimulationVersion) {
        std::fprintf(stderr,
                     "The replay cannot be played: %s was recorded with simulation version %d and this game "
                     "plays version %d.\n",
                     options_.replay.c_str(), *header.simulation, world::kSimulationVersion);
        return false;
    }
    if (const std::string& tuning = world::Tuning::Current().hash; !header.tuning.empty() && header.tuning != tuning) {
        std::fprintf(stderr,
                     "The replay cannot be played: %s was played with the tuning table %s and this run has %s; "
                     "give --tuning the file it was played with.\n",
                     options_.replay.c_str(), header.tuning.c_str(), tuning.c_str());
        return false;
    }
    if (!header.version.empty() && header.version != SLOWMO_VERSION)
        std::fprintf(stderr,
                     "Warning: %s was recorded by version %s and this is %s; it plays, but may end otherwise.\n",
                     options_.replay.c_str(), header.version.c_str(), SLOWMO_VERSION);
    // The recording's seed and scene replace those of the command line, since the same input on
    // another seed would play out otherwise.
    options_.seed = header.seed;
    options_.scene = header.scene;
    // header refers into *replay, so the move comes after its last use; the player is built on
    // replay_, which must be in place before it.
    replay_ = std::make_unique<tools::Replay>(std::move(*replay));
    replayPlayer_ = std::make_unique<tools::ReplayPlayer>(*replay_);
    std::printf("Replay: %s, %llu frames\n", options_.replay.c_str(),
                static_cast<unsigned long long>(replay_->FrameCount()));
    return true;
}

// A replay leaves the player's own progress, scores and settings alone: it
// plays on the store it recorded, in memory, with the default settings.
bool App::OpenReplayStore() {
    StartServices(std::string());
    WriteReplayStore();
    return true;
}

// Needs replay_ loaded. The reset comes first so that keys the recording lacks do not linger; a
// value that is not an int32_t is written as text.
void App::WriteReplayStore() {
    world::ProgressStore::Reset();
    for (const auto& [key, value] : replay_->header.store) {
        if (auto* number = std::get_if<int32_t>(&value))
            world::ProgressStore::WriteInt(key, *number);
        else
            world::ProgressStore::WriteText(key, std::get<std::string>(value));
    }
}

// Needs replay_ loaded. The simulated network gets the recorded config and units; a recipe that
// cannot be read leaves the current network in use.
void App::UseRecordedAdNetwork() {
    std::string error;
    std::optional<sdk::SimulatedAdNetwork::Recipe> recipe =
        sdk::SimulatedAdNetwork::ReadRecipe(replay_->header.ads, error);  // checked as the file was read
    if (!recipe) return;
    sdk::UseAdNetwork(std::make_shared<sdk::SimulatedAdNetwork>(*engine_, recipe->config,
                                                                sdk::SimulatedAdNetwork::Runs::OnFrames),
                      recipe->units);
}

// Installs the run's input hook, before StartScenes so that the recorded store is the one the
// scenes start from. With a replay, live is dropped and no recorder is made. Otherwise live feeds
// the controls and the recorder captures the result. Both hooks do nothing until started_ is set,
// so recording and playback begin at the same point.
void App::StartInput(std::function<void(engine::Engine&)> live) {
    if (replayPlayer_) {
        engine_->SetInputHook([this](engine::Engine& e) {
            if (started_) replayPlayer_->Drive(e);
        });
        return;
    }
    DataFolder folder = ChooseDataFolder(options_.dataDir);
    if (folder.error.empty()) {
        // The store as the run finds it, before any scene's start-up reads it.
        tools::Replay::Header header{SLOWMO_VERSION,
                                     seed_,
                                     options_.scene.value_or(0),
                                     world::ProgressStore::Snapshot(),
                                     sdk::CurrentAdNetwork()->ReplayRecipe(sdk::CurrentAdSettings()),
                                     world::Tuning::Current().hash,
                                     world::kSimulationVersion};
        recorder_ = std::make_unique<tools::ReplayRecorder>((std::filesystem::path(folder.path) / "replays").string(),
                                                            std::move(header));
        // Only the player's own high score has a best run to keep.
        // A new best goes to the online board as soon as its round ends.
        if (!playsOnACopy_)
            recorder_->KeepBestRunAt((std::filesystem::path(folder.path) / kBestRunFile).string(),
                                     [](int32_t highScore, const std::string& path) {
                                         sdk::GameServices::Instance().ReportBestRun(highScore, path);
                                         targets::Target::Instance().StoreChanged();
                                     });
        // recorder_ is tested at each call because a forked copy of a headless run releases it
        // while the hook stays installed.
        engine_->AddFrameEndHook([this](engine::Engine& e) {
            if (recorder_) recorder_->EndFrame(e);
        });
    } else {
        std::fprintf(stderr, "This run is not recorded.\n");
    }
    engine_->SetInputHook([this, live = std::move(live)](engine::Engine& e) {
        if (!started_) return;
        // live goes first: the capture has to see the input it has just set for this frame.
        if (live) live(e);
        if (recorder_) recorder_->CaptureInput(e);
    });
}

// During a replay the measured time is ignored: a frame the player gives as 1/60 s is played as
// 1/60 s even if the display took 1/30 s.
double App::NextFrameTime(double measured) const {
    return replayPlayer_ ? replayPlayer_->frameTime() : measured;
}

tools::PilotKind App::ChosenPilot() const {
    return tools::Pilot::Find(options_.pilot).value_or(tools::PilotKind::Basic);
}

bool App::InputOver() const {
    return replayPlayer_ && replayPlayer_->finished();
}

// Closes the recording and prints how the run went; call it after the last frame. The exit code
// turns 1 for a replay that stopped on an error or a profile that cannot be written, while a
// failed recording only prints its reason.
int App::FinishRun() {
    int code = 0;
    sdk::GameServices::Instance().FinishReports(5.0);
    if (recorder_) {
        // The line says what the file holds, not what was played.
        bool whole = recorder_->Finish();
        auto kept = static_cast<unsigned long long>(recorder_->keptFrames());
        auto played = static_cast<unsigned long long>(recorder_->frames());
        // If 900 of 1200 frames were kept, the second case reports the first 900; with none kept,
        // the third says the run was not recorded.
        if (whole && !recorder_->path().empty())
            std::printf("Recorded %llu frames: %s\n", kept, recorder_->path().c_str());
        else if (!whole && kept > 0)
            std::fprintf(stderr, "Recorded only the first %llu of %llu frames (%s)\n", kept, played,
                         recorder_->error().c_str());
        else if (!whole)
            std::fprintf(stderr, "The run was not recorded (%s)\n", recorder_->error().c_str());
    }
    if (replayPlayer_) {
        if (!replayPlayer_->error().empty()) {
            std::fprintf(stderr, "The replay stopped: %s\n", replayPlayer_->error().c_str());
            code = 1;
        } else {
            // Stopping early without an error, as with a frame limit of 200 on a 600-frame replay,
            // leaves the code at 0.
            std::printf("Replayed %llu of %llu frames\n",
                        static_cast<unsigned long long>(replayPlayer_->framesPlayed()),
                        static_cast<unsigned long long>(replay_->FrameCount()));
        }
    }
    if (!options_.dumpState.empty()) stateDump_ = tools::StateDump::Of(*engine_);
    if (!options_.profile.empty()) {
        std::string error;
        if (tools::WriteFrameProfile(engine_->profile(), options_.profile, error)) {
            std::printf("Frame profile: %s\n", options_.profile.c_str());
        } else {
            std::fprintf(stderr, "%s\n", error.c_str());
            code = 1;
        }
    }
    std::fflush(stdout);
    return code;
}

// Null means FinishRun was not asked for a dump, which counts as success. The store is read here
// rather than in FinishRun, so the file shows it as it stands at the time of writing.
bool App::WriteStateDump() {
    if (stateDump_.is_null()) return true;
    stateDump_["store"] = tools::StateDump::Store();
    std::string error;
    if (!tools::StateDump::Write(stateDump_, options_.dumpState, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    std::printf("State: %s\n", options_.dumpState.c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace app
