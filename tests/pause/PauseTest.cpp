// The pause on the real arena: while paused no frame of the game runs (game
// time, physics, spawning and routines stand still), resuming continues
// exactly as if the game had never stopped, the overlay's menu button goes
// home storing only the round's coins, and a run without the pausing loop
// (headless) never pauses.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/GameComponents.h"
#include "game/player/PlayerController.h"
#include "screens/PauseMenu.h"
#include "screens/PauseMenuGate.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/Settings.h"
#include "world/WorldContract.h"

namespace {

namespace tag = world::contract::tag;
constexpr double kFrame = 1.0 / 60;
constexpr uint64_t kSeed = 11;

engine::SceneObject* ObjectAt(const engine::Engine& e, const std::string& path) {
    for (engine::SceneObject* o : e.AllObjects())
        if (o->Path() == path) return o;
    return nullptr;
}

void Press(const engine::Engine& e, const std::string& path) {
    engine::SceneObject* o = ObjectAt(e, path);
    ASSERT_TRUE(o && o->Get<engine::Button>()) << path;
    o->Get<engine::Button>()->Press();
}

int Enemies(const engine::Engine& e) {
    size_t n = 0;
    for (auto t : {tag::Enemie, tag::EnemieB, tag::EnemieC, tag::EnemieD}) n += e.FindAllWithTag(t).size();
    return int(n);
}

// Everything a player could tell apart, exactly: every object where it is
// and whether it shows, the clocks, the player's counters and the store.
std::vector<std::string> StateOf(engine::Engine& e) {
    std::vector<std::string> lines;
    char line[256];
    std::snprintf(line, sizeof line, "frame %llu time %a scale %a scene %d", (unsigned long long)e.FrameCount(),
                  e.Time(), double(e.TimeScale()), e.ActiveSceneIndex());
    lines.push_back(line);
    for (engine::SceneObject* o : e.AllObjects()) {
        engine::Vec3 p = o->Position();
        std::snprintf(line, sizeof line, "%s %d %a %a %a", o->Path().c_str(), int(o->IsActive()), double(p.x),
                      double(p.y), double(p.z));
        lines.push_back(line);
    }
    if (engine::SceneObject* player = e.FindWithTag(tag::Player)) {
        auto* c = player->Get<game::PlayerController>();
        lines.push_back("player hp " + std::to_string(c->hp) + " score " + std::to_string(c->score) + " coin " +
                        std::to_string(c->coin));
    }
    for (auto& [key, value] : world::ProgressStore::Snapshot())
        lines.push_back(key + "=" + (value.index() == 0 ? std::to_string(std::get<0>(value)) : std::get<1>(value)));
    lines.push_back("next random " + std::to_string(e.random().Range(0, 1 << 30)));
    return lines;
}

class ArenaPause : public ::testing::Test {
protected:
    ArenaPause() {
        world::ProgressStore::Reset();
        world::Settings::Reset();
        game::RegisterAllComponents(registry);
    }
    ~ArenaPause() override {
        world::ProgressStore::Reset();
        world::Settings::Reset();
    }

    // A fresh launch: the menu's start-up, then arena 1, as a round starts.
    std::unique_ptr<engine::Engine> StartArena() {
        world::ProgressStore::Reset();
        auto e = std::make_unique<engine::Engine>(kSeed);
        library.InstallInto(*e);
        EXPECT_TRUE(e->LoadSceneNow(world::contract::kMenuScene));
        e->RunFrame(kFrame);
        EXPECT_TRUE(e->LoadSceneNow(1));
        return e;
    }

    screens::PauseMenu& MenuOf(engine::Engine& e) {
        return *e.FindWithTag(screens::PauseMenu::kTag)->Get<screens::PauseMenu>();
    }

    engine::Log::Capture log;
    engine::ComponentRegistry registry;
    world::SceneLibrary library{registry, SLOWMO_SOURCE_ASSETS};
};

struct PauseCase {
    const char* name;
    int pauseAt;      // game frames before the pause
    int turnsPaused;  // turns of the loop spent paused
    // How the pause starts and ends, on the engine and its loop.
    std::function<void(engine::Engine&, screens::PauseMenuGate&)> pause;
    std::function<void(engine::Engine&, screens::PauseMenuGate&)> resume;
};

const PauseCase kPauses[] = {
    {"the HUD's pause control, then the overlay's resume", 200, 600,
     [](engine::Engine& e, screens::PauseMenuGate& gate) {
         // Pressed in the frame's input, as a tap on the control is.
         bool pressed = false;
         e.SetInputHook([&pressed](engine::Engine& en) {
             if (!pressed) Press(en, "HUD/GameScreen/PauseButton");
             pressed = true;
         });
         gate.Frame(kFrame);
         e.SetInputHook({});
     },
     [](engine::Engine& e, screens::PauseMenuGate& gate) {
         Press(e, "PauseMenu/Overlay/Resume");
         gate.AnswerRequests();
     }},
    {"Escape, then Escape again", 311, 45, [](engine::Engine&, screens::PauseMenuGate& gate) { gate.Toggle(); },
     [](engine::Engine&, screens::PauseMenuGate& gate) { gate.Toggle(); }},
    {"focus lost and back, then the overlay's resume", 420, 300,
     [](engine::Engine&, screens::PauseMenuGate& gate) {
         gate.Suspend();
         gate.Wake();  // the overlay waits for the player
     },
     [](engine::Engine& e, screens::PauseMenuGate& gate) {
         Press(e, "PauseMenu/Overlay/Resume");
         gate.AnswerRequests();
     }},
};

TEST_F(ArenaPause, StopsEverythingAndResumesExactly) {
    constexpr int kFrames = 900;
    std::vector<std::string> expected;
    {
        // Gone before the next launch: one ads service lives per process.
        auto reference = StartArena();
        reference->RunFrames(kFrames, kFrame);
        expected = StateOf(*reference);
        ASSERT_GT(Enemies(*reference), 0) << "the round should have enemies by then";
    }

    for (const PauseCase& c : kPauses) {
        SCOPED_TRACE(c.name);
        auto e = StartArena();
        screens::PauseMenuGate gate(*e);
        screens::PauseMenu& menu = MenuOf(*e);
        EXPECT_FALSE(menu.overlayShown());
        // Counted by the engine: the menu's start-up frame, then the round's.
        auto roundFrames = [&] { return int(e->FrameCount()) - 1; };
        while (roundFrames() < c.pauseAt) ASSERT_TRUE(gate.Frame(kFrame));
        c.pause(*e, gate);
        ASSERT_TRUE(gate.paused());
        EXPECT_TRUE(menu.overlayShown());

        double time = e->Time();
        uint64_t frameCount = e->FrameCount();
        size_t objects = e->ObjectCount();
        int enemies = Enemies(*e);
        for (int turn = 0; turn < c.turnsPaused; ++turn) EXPECT_FALSE(gate.Frame(kFrame));
        EXPECT_EQ(e->Time(), time);
        EXPECT_EQ(e->FrameCount(), frameCount);
        EXPECT_EQ(e->ObjectCount(), objects);
        EXPECT_EQ(Enemies(*e), enemies) << "nothing spawns while paused";

        c.resume(*e, gate);
        EXPECT_FALSE(gate.paused());
        EXPECT_FALSE(menu.overlayShown());
        while (roundFrames() < kFrames) ASSERT_TRUE(gate.Frame(kFrame));
        EXPECT_EQ(StateOf(*e), expected);
    }
}

// The coins picked up are kept, as the death operation keeps them; nothing
// else of the round is stored.
TEST_F(ArenaPause, TheOverlaysMenuButtonGoesHomeStoringOnlyTheRoundsCoins) {
    auto e = StartArena();
    screens::PauseMenuGate gate(*e);
    for (int i = 0; i < 300; ++i) gate.Frame(kFrame);
    e->FindWithTag(tag::Player)->Get<game::PlayerController>()->coin = 40;  // coins picked up this round
    auto stored = world::ProgressStore::Snapshot();
    stored["Coin"] = 40;

    gate.Toggle();
    Press(*e, "PauseMenu/Overlay/Menu");
    gate.AnswerRequests();
    EXPECT_FALSE(gate.paused());
    EXPECT_EQ(e->ActiveSceneIndex(), world::contract::kMenuScene);
    EXPECT_TRUE(gate.Frame(kFrame));  // the menu's start-up
    EXPECT_TRUE(e->FindWithTag(tag::MainMenuScreen));
    EXPECT_EQ(world::ProgressStore::Snapshot(), stored);
    EXPECT_FALSE(gate.CanPause());
}

struct SuspendCase {
    const char* name;
    int scene;
    bool overlay;          // shown after the focus came back
    bool pausedAfterWake;  // the frames still stopped
};

const SuspendCase kSuspends[] = {
    {"menu: the frames go on once the window is back", world::contract::kMenuScene, false, false},
    {"arena: the overlay waits for the player", 1, true, true},
};

TEST_F(ArenaPause, FocusLossStopsTheFramesTheSameWay) {
    for (const SuspendCase& c : kSuspends) {
        SCOPED_TRACE(c.name);
        auto e = StartArena();
        if (c.scene == world::contract::kMenuScene) e->LoadSceneNow(c.scene);
        screens::PauseMenuGate gate(*e);
        gate.Frame(kFrame);
        gate.Suspend();
        EXPECT_TRUE(gate.paused());
        EXPECT_FALSE(gate.Frame(kFrame));
        gate.Wake();
        EXPECT_EQ(gate.paused(), c.pausedAfterWake);
        engine::SceneObject* pause = e->FindWithTag(screens::PauseMenu::kTag);
        EXPECT_EQ(pause && pause->Get<screens::PauseMenu>()->overlayShown(), c.overlay);
        EXPECT_EQ(gate.Frame(kFrame), !c.pausedAfterWake);
    }
}

TEST_F(ArenaPause, WithoutThePausingLoopTheControlChangesNothing) {
    auto e = StartArena();
    e->RunFrames(60, kFrame);
    Press(*e, "HUD/GameScreen/PauseButton");
    double before = e->Time();
    e->RunFrames(60, kFrame);
    EXPECT_GT(e->Time(), before);
    EXPECT_FALSE(MenuOf(*e).overlayShown());
}

}  // namespace
