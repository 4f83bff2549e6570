// A run without a window or a sound device, on a fixed frame time. Without a
// frame count or a replay it is one autopilot round of two minutes of game
// time. An interrupt ends it as the last frame would: the recording, the
// summary and the state dump are still written.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/InterruptGuard.h"
#include "engine/core/Log.h"
#include "targets/Target.h"
#include "tools/Autopilot.h"
#include "tools/RoundReport.h"
#include "world/ProgressStore.h"

namespace app {

namespace {

// Frames per second of a round's time: enough for a round in slow motion, and
// an end when the time scale is 0 and game time stands still.
constexpr uint64_t kFramesPerRoundSecond = 300;

}  // namespace

int App::RunHeadless() {
    headless_ = true;
    engine::Engine& e = *engine_;
    bool autopilot = !replay_ && (options_.autopilot || !options_.frames);
    std::unique_ptr<tools::Autopilot> pilot;
    if (autopilot) {
        // A copy of the run made by a searching pilot plays on a while, then
        // ends by itself: it must leave the store's file, the recording and
        // the log to this process.
        auto forkedCopy = [this] {
            static_cast<void>(recorder_.release());
            world::ProgressStore::LeaveFileToParent();
            engine::Log::SetQuiet(true);
            inForkedCopy_ = true;
        };
        pilot = std::make_unique<tools::Autopilot>(seed_, ChosenPilot(), forkedCopy);
    }
    StartInput(pilot ? std::function<void(engine::Engine&)>([p = pilot.get()](engine::Engine& en) { p->Drive(en); })
                     : nullptr);
    InterruptGuard guard;
    bool started;
    {
        InterruptGuard::Frame building;
        started = StartScenes();
    }
    if (!started) return 1;

    tools::RoundReport report;
    double totalMs = 0, worstMs = 0;
    uint64_t frames = 0;
    // One clock read per frame, at its end: a frame's time runs from the end
    // of the one before (the round report's look at it included). In the
    // browser every read is a call out to JavaScript, and two a frame cost a
    // tenth of the simulation's time there.
    std::chrono::steady_clock::time_point frameStart;
    auto runFrame = [&] {
        {
            InterruptGuard::Frame frame;
            e.RunFrame(NextFrameTime(kHeadlessFrameTime));
        }
        auto frameEnd = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(frameEnd - frameStart).count();
        frameStart = frameEnd;
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        ++frames;
        report.Observe(e);
    };

    // The whole run on one clock besides: a browser's clock is too coarse
    // (0.1 ms) to sum frames of a few microseconds soundly.
    auto runStart = std::chrono::steady_clock::now();
    frameStart = runStart;
    if (options_.frames || replay_) {
        for (uint64_t i = 0;
             !InterruptGuard::Interrupted() && !InputOver() && (!options_.frames || i < uint64_t(*options_.frames));
             ++i)
            runFrame();
    } else {
        const int roundSeconds = options_.roundSeconds.value_or(tools::kDefaultRoundSeconds);
        const uint64_t frameLimit = uint64_t(roundSeconds) * kFramesPerRoundSecond;
        for (uint64_t n = 0; n < frameLimit && !InterruptGuard::Interrupted(); ++n) {
            runFrame();
            const tools::RoundSummary* r = report.current();
            if (r && (r->ended || r->gameTime >= roundSeconds - 1e-6)) break;
        }
    }
    // A copy whose plan outlasted the round.
    if (inForkedCopy_) std::_Exit(0);
    double runMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - runStart).count();
    if (InterruptGuard::Interrupted()) std::printf("Interrupted.\n");
    PrintSummary("Headless run");
    for (const auto& r : report.rounds()) std::printf("Round: %s\n", report.Describe(r).c_str());
    std::printf("Simulation per frame: mean %.3f ms, worst %.3f ms over %llu frames\n",
                frames ? totalMs / double(frames) : 0.0, worstMs, static_cast<unsigned long long>(frames));
    std::printf("Run time: %.1f ms for %llu frames, %.4f ms per frame\n", runMs,
                static_cast<unsigned long long>(frames), frames ? runMs / double(frames) : 0.0);
    std::fflush(stdout);
    int code = FinishRun();
    if (!options_.screenshot.empty() && !SaveHeadlessScreenshot()) return 1;
    return code;
}

bool App::SaveHeadlessScreenshot() {
    return targets::Target::Instance().SaveOffscreenScreenshot(*engine_, assets_, options_.screenshot,
                                                               options_.windowWidth, options_.windowHeight);
}

}  // namespace app
