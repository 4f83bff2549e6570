#pragma once
// The program: opens the progress store, registers the components, builds
// the scenes and runs the frames, in a window or headless.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "tools/Replay.h"
#include "tools/ReplayPlayer.h"
#include "tools/ReplayRecorder.h"
#include "tools/pilots/Pilot.h"
#include "world/SceneLibrary.h"

namespace app {

class App {
public:
    explicit App(Options options);
    ~App();
    // The process's exit code: 0, or 1 when the game could not start (or a
    // headless run could not save its progress at the end).
    // A target that drives the frames itself (the browser) returns at once;
    // the run then goes on after Run has returned, while Running().
    int Run();
    bool Running() const { return running_; }

    static constexpr double kHeadlessFrameTime = 1.0 / 60.0;
    // The recording of the run that set the high score, in the data folder:
    // the proof an online board replays, kept apart from the newest recordings.
    static constexpr const char* kBestRunFile = "best-run.jsonl";

private:
    void StartServices(const std::string& dataFolder);
    bool OpenStore();
    bool StartScenes();
    bool BuildScene(engine::Engine& engine, int index);
    // Each starts the scenes once its sound output is in place.
    int RunHeadless();   // HeadlessRun.cpp
    void RunWindowed();  // WindowedRun.cpp
    // One frame of a windowed run; false when the run is over.
    bool WindowedFrame();
    // After the last frame: the services stop, the store closes; the code.
    int Finish(int code);
    bool SaveHeadlessScreenshot();
    void PrintSummary(const char* how) const;

    // Replays and recordings (ReplayRun.cpp).
    bool LoadReplay();
    bool OpenReplayStore();
    // The store as the replay's header has it, whatever was in it before.
    void WriteReplayStore();
    // The engine's input: the replay when one plays, else `live`, recorded.
    // Call before StartScenes; the frames StartScenes runs are not input.
    void StartInput(std::function<void(engine::Engine&)> live);
    // The frame time for the next frame: the replay's, else `measured`.
    double NextFrameTime(double measured) const;
    // The simulated network of the replay's recipe, on the frames.
    void UseRecordedAdNetwork();
    // The replay has played every frame, or stopped on a fault.
    // The pilot the command line chose.
    tools::PilotKind ChosenPilot() const;
    bool InputOver() const;
    // Closes the recording, takes the state dump; the run's exit code.
    int FinishRun();
    // Writes the state dump FinishRun took, its store as the scene's end
    // left it; false when it cannot be written.
    bool WriteStateDump();

    Options options_;
    uint64_t seed_ = 0;
    std::string assets_;
    engine::ComponentRegistry registry_;
    std::unique_ptr<world::SceneLibrary> scenes_;
    std::unique_ptr<engine::Engine> engine_;
    std::vector<std::string> sceneErrors_;
    bool started_ = false;   // the first scenes are in
    bool running_ = false;   // the target drives the frames still
    bool headless_ = false;  // the frames ran without a window
    int exitCode_ = 0;
    struct WindowedSession;
    std::unique_ptr<WindowedSession> windowed_;
    bool playsOnACopy_ = false;  // the autopilot's or a loadout's run
    std::string copy_;           // the copy of the data folder it plays on
    std::unique_ptr<tools::Replay> replay_;
    std::unique_ptr<tools::ReplayPlayer> replayPlayer_;
    std::unique_ptr<tools::ReplayRecorder> recorder_;
    bool inForkedCopy_ = false;  // this process is a searching pilot's copy of the run
    nlohmann::json stateDump_;   // null until the run's last frame
};

// Whether a window can be opened at all: a display to open it on.
bool HasDisplay();

}  // namespace app
