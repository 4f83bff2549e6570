// Every run is recorded, unless it plays a replay; a replay is the run's only
// input and starts from the seed, scene and progress it recorded.
#include <cstdio>
#include <filesystem>

#include "app/App.h"
#include "app/DataFolder.h"
#include "targets/Target.h"
#include "tools/FrameProfileFile.h"
#include "tools/StateDump.h"
#include "world/ProgressStore.h"

namespace app {

bool App::LoadReplay() {
    std::string error;
    std::optional<game::Replay> replay = game::Replay::Load(options_.replay, error);
    if (!replay) {
        std::fprintf(stderr, "The replay cannot be played: %s\n", error.c_str());
        return false;
    }
    const game::Replay::Header& header = replay->header;
    if (!header.version.empty() && header.version != SLOWMO_VERSION)
        std::fprintf(stderr,
                     "Warning: %s was recorded by version %s and this is %s; it plays, but may end otherwise.\n",
                     options_.replay.c_str(), header.version.c_str(), SLOWMO_VERSION);
    options_.seed = header.seed;
    options_.scene = header.scene;
    replay_ = std::make_unique<game::Replay>(std::move(*replay));
    replayPlayer_ = std::make_unique<game::ReplayPlayer>(*replay_);
    std::printf("Replay: %s, %llu frames\n", options_.replay.c_str(),
                static_cast<unsigned long long>(replay_->FrameCount()));
    return true;
}

// A replay leaves the player's own progress, scores and settings alone: it
// plays on the store it recorded, in memory, with the default settings.
bool App::OpenReplayStore() {
    StartServices(std::string());
    core::ProgressStore::Reset();
    for (const auto& [key, value] : replay_->header.store) {
        if (auto* number = std::get_if<int32_t>(&value))
            core::ProgressStore::WriteInt(key, *number);
        else
            core::ProgressStore::WriteText(key, std::get<std::string>(value));
    }
    return true;
}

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
        game::Replay::Header header{SLOWMO_VERSION, seed_, options_.scene.value_or(0), core::ProgressStore::Snapshot()};
        recorder_ = std::make_unique<game::ReplayRecorder>((std::filesystem::path(folder.path) / "replays").string(),
                                                           std::move(header));
        // Only the player's own high score has a best run to keep.
        if (!playsOnACopy_) recorder_->KeepBestRunAt((std::filesystem::path(folder.path) / "best-run.jsonl").string());
        engine_->AddFrameEndHook([this](engine::Engine& e) {
            if (recorder_) recorder_->EndFrame(e);
        });
    } else {
        std::fprintf(stderr, "This run is not recorded.\n");
    }
    engine_->SetInputHook([this, live = std::move(live)](engine::Engine& e) {
        if (!started_) return;
        if (live) live(e);
        if (recorder_) recorder_->CaptureInput(e);
    });
}

double App::NextFrameTime(double measured) const {
    return replayPlayer_ ? replayPlayer_->frameTime() : measured;
}

bool App::InputOver() const {
    return replayPlayer_ && replayPlayer_->finished();
}

int App::FinishRun() {
    int code = 0;
    targets::Target::Instance().FinishReports(5.0);
    if (recorder_) {
        bool whole = recorder_->Finish();
        if (!recorder_->path().empty())
            std::printf("Recorded %llu frames: %s\n", static_cast<unsigned long long>(recorder_->frames()),
                        recorder_->path().c_str());
        if (!whole) std::fprintf(stderr, "The run was not recorded whole: %s\n", recorder_->error().c_str());
    }
    if (replayPlayer_) {
        if (!replayPlayer_->error().empty()) {
            std::fprintf(stderr, "The replay stopped: %s\n", replayPlayer_->error().c_str());
            code = 1;
        } else {
            std::printf("Replayed %llu of %llu frames\n",
                        static_cast<unsigned long long>(replayPlayer_->framesPlayed()),
                        static_cast<unsigned long long>(replay_->FrameCount()));
        }
    }
    if (!options_.dumpState.empty()) {
        std::string error;
        if (StateDump::Write(*engine_, options_.dumpState, error)) {
            std::printf("State: %s\n", options_.dumpState.c_str());
        } else {
            std::fprintf(stderr, "%s\n", error.c_str());
            code = 1;
        }
    }
    if (!options_.profile.empty()) {
        std::string error;
        if (WriteFrameProfile(engine_->profile(), options_.profile, error)) {
            std::printf("Frame profile: %s\n", options_.profile.c_str());
        } else {
            std::fprintf(stderr, "%s\n", error.c_str());
            code = 1;
        }
    }
    std::fflush(stdout);
    return code;
}

}  // namespace app
