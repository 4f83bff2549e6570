// Timed routines: first step at once, waits in game time, resumed after the
// frame updates, ended with their object, not stopped by disabling.
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"

using namespace engine;

namespace {

struct Flash : Behaviour {
    int state = 0;  // 1 red, 2 white again
    double redAt = -1, whiteAt = -1;
    uint64_t whiteFrame = 0;
    // The part before the co_await runs inside the StartRoutine call, the rest when the wait falls
    // due, so state tells which half has run. The times are game time, not real time.
    Routine Run(double wait) {
        state = 1;
        redAt = engine().Time();
        co_await Wait(wait);
        state = 2;
        whiteAt = engine().Time();
        whiteFrame = engine().FrameCount();
    }
};

}  // namespace

TEST(Routine, FirstStepRunsInsideTheStartingCall) {
    Engine engine;
    auto& f = engine.CreateObject("f").Add<Flash>();
    f.StartRoutine(f.Run(0.25));
    EXPECT_EQ(f.state, 1);
}

TEST(Routine, AQuarterSecondFlashAtSixtyFramesPerSecond) {
    Engine engine;
    auto& f = engine.CreateObject("f").Add<Flash>();
    engine.RunFrame(1.0 / 60.0);
    f.StartRoutine(f.Run(0.25));  // started at frame 1, t = 1/60
    engine.RunFrames(14, 1.0 / 60.0);
    EXPECT_EQ(f.state, 1) << "at frame 15, only 14/60 s have passed";
    // Frame 16 is at 16/60 s, which is 15/60 = 0.25 s after the start, so the wait is due in it.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(f.state, 2);
    EXPECT_EQ(f.whiteFrame, 16u);
}

TEST(Routine, WaitsThatFallDueExactlyOnAFrameResumeOnThatFrame) {
    // Thirty frames of 1/60 s sum to 0.5 with rounding error; the wait must not slip.
    Engine engine;
    auto& f = engine.CreateObject("f").Add<Flash>();
    f.StartRoutine(f.Run(0.5));
    engine.RunFrames(30, 1.0 / 60.0);
    EXPECT_EQ(f.state, 2);
    EXPECT_EQ(f.whiteFrame, 30u);
}

TEST(Routine, AZeroWaitResumesInTheNextFrameNotTheSame) {
    Engine engine;
    auto& f = engine.CreateObject("f").Add<Flash>();
    f.StartRoutine(f.Run(0.0));
    // A zero wait still suspends: state would be 2 here if the routine went straight on.
    EXPECT_EQ(f.state, 1);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(f.state, 2);
}

TEST(Routine, TimeScaleStretchesWaitsInRealTime) {
    struct Case {
        float scale;
        int framesToEnd;
    };
    // At scale 0.5 a frame adds 1/120 s of game time, so a wait of 1 s takes 120 frames. Checking
    // the frame before as well pins the exact one.
    for (Case c : {Case{1.0f, 60}, Case{0.5f, 120}}) {
        Engine engine;
        engine.SetTimeScale(c.scale);
        auto& f = engine.CreateObject("f").Add<Flash>();
        f.StartRoutine(f.Run(1.0));
        engine.RunFrames(c.framesToEnd - 1, 1.0 / 60.0);
        EXPECT_EQ(f.state, 1) << c.scale;
        engine.RunFrame(1.0 / 60.0);
        EXPECT_EQ(f.state, 2) << c.scale;
    }
}

TEST(Routine, EndsWithItsObjectButNotWhenTheBehaviourIsDisabled) {
    Engine engine;
    auto& a = engine.CreateObject("a");
    auto& fa = a.Add<Flash>();
    auto& fb = engine.CreateObject("b").Add<Flash>();
    fa.StartRoutine(fa.Run(0.1));
    fb.StartRoutine(fb.Run(0.1));
    // Disabled before its wait of 0.1 s, or six frames, is over, so the resume has to happen while
    // it is off.
    fb.SetEnabled(false);
    engine.Remove(a);
    engine.RunFrame(1.0 / 60.0);  // a is gone at the end of this frame
    EXPECT_EQ(engine.routines().RunningCount(), 1u);
    // With the first frame this makes 11/60 = 0.183 s, past the 0.1 s wait.
    engine.RunFrames(10, 1.0 / 60.0);
    EXPECT_EQ(fb.state, 2) << "disabled behaviour's routine still completes";
    EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST(Routine, ARoutineStartedFromARoutineRunsItsFirstStepAtOnce) {
    struct Chain : Behaviour {
        std::vector<int> steps;
        Routine Inner() {
            steps.push_back(2);
            co_await Wait(0.1);
            steps.push_back(4);
        }
        Routine Outer() {
            steps.push_back(1);
            co_await Wait(0.05);
            // Inner runs up to its own wait inside this call, so its 2 comes before the 3 below.
            // It then goes on alone: Outer ends at about 0.05 s and Inner logs 4 at about 0.15 s,
            // within the 0.3 s run.
            StartRoutine(Inner());
            steps.push_back(3);
        }
    };
    Engine engine;
    auto& c = engine.CreateObject("c").Add<Chain>();
    c.StartRoutine(c.Outer());
    engine.RunFor(0.3);
    EXPECT_EQ(c.steps, (std::vector<int>{1, 2, 3, 4}));
}
