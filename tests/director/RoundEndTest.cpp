// How a round ends on the real scenes: the next scene starts at normal speed
// whatever the time scale was when the round ended, and the coins picked up
// reach the store however the round ends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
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
using world::ProgressStore;
constexpr double kFrame = 1.0 / 60;

class RoundEnd : public ::testing::Test {
public:
    RoundEnd() {
        ProgressStore::Reset();
        world::Settings::Reset();
        game::RegisterAllComponents(registry);
    }
    ~RoundEnd() override {
        engine.reset();
        ProgressStore::Reset();
        world::Settings::Reset();
    }

    // A launch: the menu's start-up, then arena 1, as a round starts.
    void StartArena() {
        engine = std::make_unique<engine::Engine>(5);
        library.InstallInto(*engine);
        ASSERT_TRUE(engine->LoadSceneNow(world::contract::kMenuScene));
        engine->RunFrame(kFrame);
        ASSERT_TRUE(engine->LoadSceneNow(1));
        engine->RunFrame(kFrame);
        ASSERT_NE(Player(), nullptr);
    }

    game::PlayerController* Player() const {
        engine::SceneObject* o = engine->FindWithTag(tag::Player);
        return o ? o->Get<game::PlayerController>() : nullptr;
    }

    void Press(const std::string& path) {
        for (engine::SceneObject* o : engine->AllObjects())
            if (o->Path() == path) {
                ASSERT_NE(o->Get<engine::Button>(), nullptr) << path;
                o->Get<engine::Button>()->Press();
                return;
            }
        FAIL() << "no " << path;
    }

    // Holds the left stick down until slow motion has taken hold.
    void SlowDown() {
        auto* left = engine->FindWithTag(tag::JoyStick1)->Get<engine::Joystick>();
        engine->SetInputHook([left](engine::Engine&) { left->SetValue({0, -1}); });
        for (int i = 0; i < 30 && engine->TimeScale() == 1; ++i) engine->RunFrame(kFrame);
        engine->SetInputHook({});
        ASSERT_EQ(engine->TimeScale(), 0.5f);
    }

    engine::Log::Capture log;
    engine::ComponentRegistry registry;
    world::SceneLibrary library{registry, SLOWMO_SOURCE_ASSETS};
    std::unique_ptr<engine::Engine> engine;
};

// The round ends in slow motion (the revive declined); the results keep the
// time scale the round ended with, and the scene chosen from them plays at
// normal speed from its first frame.
TEST_F(RoundEnd, TheSceneAfterTheResultsStartsAtNormalSpeed) {
    struct Case {
        const char* button;
        int scene;
    };
    for (Case c : {Case{"HUD/RestartScreen/MainMenu", 0}, Case{"HUD/RestartScreen/Restart", 1}}) {
        SCOPED_TRACE(c.button);
        StartArena();
        SlowDown();
        Player()->PlayerHit(1000);
        Press("HUD/RiseScreen/Decline");
        engine->RunFrames(10, kFrame);
        EXPECT_EQ(engine->TimeScale(), 0.5f) << "the results screen keeps the round's last time scale";

        Press(c.button);
        engine->RunFrame(kFrame);  // the load happens at this frame's end
        ASSERT_EQ(engine->ActiveSceneIndex(), c.scene);
        double start = engine->Time();
        engine->RunFrames(120, kFrame);
        EXPECT_NEAR(engine->Time() - start, 2.0, 1e-6);
    }
}

// Coins picked up in a round reach the store when the round ends without
// the death operation: by the pause menu's way home, or by the end of the
// program (a closed window, the last of a headless run's frames, a request
// from the system), which removes every object as the engine shuts down.
TEST_F(RoundEnd, CoinsPickedUpAreStoredHoweverTheRoundEnds) {
    struct Case {
        const char* name;
        std::function<void(RoundEnd&)> end;
        int coinsAfter;
    };
    const Case cases[] = {
        {"the pause menu's way home",
         [](RoundEnd& t) {
             screens::PauseMenuGate gate(*t.engine);
             t.Press("HUD/GameScreen/PauseButton");
             gate.AnswerRequests();
             ASSERT_TRUE(gate.paused());
             t.Press("PauseMenu/Overlay/Menu");
             gate.AnswerRequests();
             EXPECT_EQ(t.engine->ActiveSceneIndex(), 0);
         },
         40 + 18},
        {"the program's end", [](RoundEnd& t) { t.engine.reset(); }, 40 + 18},
        {"the program's end on the revive offer",
         [](RoundEnd& t) {
             t.Player()->PlayerHit(1000);
             t.engine->RunFrame(kFrame);
             t.engine.reset();
         },
         40 + 18},
        {"the program's end after a revive paid with coins",
         [](RoundEnd& t) {
             t.Player()->coin += 500;
             t.Player()->PlayerHit(1000);
             t.Press("HUD/RiseScreen/ReviveWithCoin");
             t.engine->RunFrames(30, kFrame);
             t.engine.reset();
         },
         40 + 18},
        // The death operation stored them; going on from the results stores
        // nothing more.
        {"death, then the results' menu button",
         [](RoundEnd& t) {
             t.Player()->PlayerHit(1000);
             t.Press("HUD/RiseScreen/Decline");
             EXPECT_EQ(ProgressStore::ReadInt("Coin"), 40 + 18);
             ProgressStore::WriteInt("Coin", 7);  // spent in the shop, say
             t.Press("HUD/RestartScreen/MainMenu");
             t.engine->RunFrame(kFrame);
         },
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressStore::Reset();
        ProgressStore::WriteInt("Coin", 40);
        StartArena();
        engine->RunFrames(60, kFrame);
        EXPECT_EQ(Player()->coin, 40);
        Player()->coin += 18;  // as coin pick-ups add them
        c.end(*this);
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), c.coinsAfter);
    }
}

}  // namespace
