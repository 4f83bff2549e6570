// The order of the engine's callbacks within frames, and what time they see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace {

struct Probe : Behaviour {
    // Must be set before the first frame, since Note writes through it unchecked. Setting it right
    // after Add is early enough: StartUp waits for a frame and does not run inside Add.
    std::vector<std::string>* events = nullptr;
    std::string name = "p";
    void Note(const std::string& what) { events->push_back(name + ":" + what); }
    void StartUp() override { Note("start"); }
    void PhysicsStep() override { Note("physics"); }
    void FrameUpdate() override { Note("update"); }
    void LateUpdate() override { Note("late"); }
};

struct RoutineProbe : Behaviour {
    std::vector<std::string>* events = nullptr;
    // The routine runs up to its first Wait inside StartUp and logs after that wait, so "routine"
    // cannot appear in the frame that starts it.
    void StartUp() override { StartRoutine(Tick()); }
    Routine Tick() {
        for (;;) {
            co_await Wait(0.0);
            events->push_back("routine");
        }
    }
};

}  // namespace

TEST(FrameOrder, CallbacksRunInTheEngineOrder) {
    Engine engine;
    std::vector<std::string> events;
    auto& probe = engine.CreateObject("probe").Add<Probe>();
    probe.events = &events;
    auto& rp = engine.CreateObject("routine").Add<RoutineProbe>();
    rp.events = &events;

    // 0.03 s frames: one physics step in the first frame, then alternating.
    engine.RunFrame(0.03);
    // Physics steps are 0.02 s apart, so game time 0.03 covers the step at 0.02 alone.
    EXPECT_EQ(events, (std::vector<std::string>{"p:start", "p:physics", "p:update", "p:late"}));
    events.clear();
    engine.RunFrame(0.03);  // game time 0.06: steps at 0.04 and 0.06
    // The zero wait resumes between the updates and the late updates.
    EXPECT_EQ(events, (std::vector<std::string>{"p:physics", "p:physics", "p:update", "routine", "p:late"}));
}

TEST(FrameOrder, PhysicsStepsFollowScaledGameTime) {
    struct Case {
        float scale;
        int frames;
        int expectedSteps;
    };
    // Sixty frames of 1/60 s are one real second. At scale 0.5 that is 0.5 s of game time, and 0.5
    // / 0.02 gives 25 steps; at scale 0 game time stands still and no step falls due.
    for (Case c : {Case{1.0f, 60, 50}, Case{0.5f, 60, 25}, Case{0.0f, 60, 0}}) {
        Engine engine;
        std::vector<std::string> events;
        auto& probe = engine.CreateObject("probe").Add<Probe>();
        probe.events = &events;
        engine.SetTimeScale(c.scale);
        engine.RunFrames(c.frames, 1.0 / 60.0);
        auto steps = std::count(events.begin(), events.end(), "p:physics");
        EXPECT_EQ(steps, c.expectedSteps) << "time scale " << c.scale;
        EXPECT_NEAR(engine.Time(), c.scale * 1.0, 1e-9);
    }
}

TEST(FrameOrder, DeltaTimeIsFixedInPhysicsAndScaledInUpdates) {
    struct Seen : Behaviour {
        // The -1 start values make the test fail if a callback never ran.
        float physicsDt = -1, updateDt = -1;
        void PhysicsStep() override { physicsDt = engine().DeltaTime(); }
        void FrameUpdate() override { updateDt = engine().DeltaTime(); }
    };
    Engine engine;
    auto& seen = engine.CreateObject("s").Add<Seen>();
    engine.SetTimeScale(0.5f);
    // Six half-speed frames reach game time 0.05, which covers the steps at 0.02 and 0.04, so
    // PhysicsStep has run before its value is read.
    engine.RunFrames(6, 1.0 / 60.0);
    EXPECT_FLOAT_EQ(seen.physicsDt, 0.02f);
    EXPECT_FLOAT_EQ(seen.updateDt, float(0.5 / 60.0));
}

TEST(FrameOrder, RealFrameTimeIsCappedAtAThirdOfASecond) {
    Engine engine;
    engine.RunFrame(5.0);
    EXPECT_NEAR(engine.Time(), 1.0 / 3.0, 1e-9);
}

TEST(FrameOrder, ObjectCreatedInAnUpdateStartsBeforeItsFirstCallback) {
    std::vector<std::string> events;
    struct Spawner : Behaviour {
        std::vector<std::string>* events = nullptr;
        bool done = false;
        void FrameUpdate() override {
            // Without this flag each update would add another child.
            if (done) return;
            done = true;
            auto& p = engine().CreateObject("child").Add<Probe>();
            p.events = events;
            p.name = "c";
        }
    };
    Engine engine;
    engine.CreateObject("spawner").Add<Spawner>().events = &events;
    engine.RunFrame(1.0 / 60.0);  // no physics step yet; the copy waits
    EXPECT_TRUE(events.empty());
    engine.RunFrame(1.0 / 60.0);  // game time 0.033: a physics step comes first
    // ASSERT ends the test here if too few events came, before they are indexed.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "c:start");
    EXPECT_EQ(events[1], "c:physics");
}

TEST(FrameOrder, DisabledBehavioursAndHiddenObjectsGetNoCallbacks) {
    Engine engine;
    std::vector<std::string> events;
    auto& parent = engine.CreateObject("parent");
    auto& child = engine.CreateObject("child", &parent);
    auto& probe = child.Add<Probe>();
    probe.events = &events;
    engine.RunFrame(0.03);
    // Drops the start and first-frame events, so that an empty list below speaks for the disabled
    // frames alone.
    events.clear();

    probe.SetEnabled(false);
    engine.RunFrame(0.03);
    EXPECT_TRUE(events.empty());

    // Enabled again first, so that the hidden parent is the sole reason for the silence. Hiding
    // reaches the child although its own active flag is never touched.
    probe.SetEnabled(true);
    parent.SetActive(false);
    EXPECT_FALSE(probe.IsActiveAndEnabled());
    engine.RunFrame(0.03);
    EXPECT_TRUE(events.empty());

    parent.SetActive(true);
    engine.RunFrame(0.03);
    EXPECT_FALSE(events.empty());
}
