// The autopilot under a full-screen advert: it watches it until it may be
// closed and then closes it, so a round it plays in a window goes on.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/GameComponents.h"
#include "game/player/PlayerController.h"
#include "sdk/simulated/AdOverlay.h"
#include "sdk/simulated/SimulatedAdNetwork.h"
#include "tools/Autopilot.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/Settings.h"
#include "world/WorldContract.h"

namespace {

namespace tag = world::contract::tag;
// Forces a death in an arena scene and counts how many frames the resulting advert stays on screen
// while the autopilot has the controls. The fixture's constructor puts the scenes, a simulated
// advert network and the input hook in place, and from then on the pilot acts just through that
// hook. Frames steps the engine in lockstep with the network, so the counts can be held to a
// narrow range.
constexpr double kFrame = 1.0 / 60;

class AutopilotAdverts : public ::testing::Test {
protected:
    AutopilotAdverts() {
        world::ProgressStore::Reset();
        world::Settings::Reset();
        game::RegisterAllComponents(registry);
        library.InstallInto(engine);
        sdk::SimulatedAdNetwork::Config config;
        config.loadDelaySeconds = 0;
        ads = std::make_shared<sdk::SimulatedAdNetwork>(engine, config);
        sdk::UseAdNetwork(ads, {"app", "unit-interstitial", "unit-coin", "unit-revive"});
        engine.SetInputHook([this](engine::Engine& e) { pilot.Drive(e); });
    }
    // The hook captures this, and pilot is declared after engine and so destroyed before it.
    // Clearing the hook first keeps the engine from calling into a fixture that is half gone.
    ~AutopilotAdverts() override {
        engine.SetInputHook({});
        sdk::ResetAdNetwork();
        world::ProgressStore::Reset();
    }

    // Frames with the network's worker caught up before each.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Waiting here keeps the network's worker from lagging behind the simulated frames, so
            // the frame counts below do not depend on how fast the machine is.
            EXPECT_TRUE(ads->WaitUntilSettled(std::chrono::seconds(10)));
            engine.RunFrame(kFrame);
        }
    }
    game::PlayerController* Player() const {
        engine::SceneObject* o = engine.FindWithTag(tag::Player);
        return o ? o->Get<game::PlayerController>() : nullptr;
    }

    engine::Log::Capture log;
    engine::ComponentRegistry registry;
    world::SceneLibrary library{registry, SLOWMO_SOURCE_ASSETS};
    engine::Engine engine{9};
    std::shared_ptr<sdk::SimulatedAdNetwork> ads;
    tools::Autopilot pilot{9};
};

TEST_F(AutopilotAdverts, ItClosesAnAdvertOnceItMayAndPlaysOn) {
    struct Case {
        const char* name;
        int deathCount;  // an interstitial comes at the death of a fifth round
        bool revives;
    };
    const Case cases[] = {{"the revive video, watched to its reward", 0, true},
                          {"the interstitial at the round's end", 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::ProgressStore::WriteInt("DeathCount", c.deathCount);
        ASSERT_TRUE(engine.LoadSceneNow(world::contract::kMenuScene));
        Frames(5);
        ASSERT_TRUE(engine.LoadSceneNow(1));
        Frames(30);
        ASSERT_NE(Player(), nullptr);
        Player()->PlayerHit(1000);
        if (!c.revives) Player()->Death();  // the revive declined

        // Onto the advert, then through it.
        int shownFor = 0;
        // Stops once an advert has been seen and is gone again. The limit of 600 frames, ten
        // seconds at 60 a second, ends the loop if no advert comes or it stays open.
        for (int i = 0; i < 600 && !(shownFor && !ads->overlay()); ++i) {
            Frames(1);
            if (ads->overlay()) ++shownFor;
        }
        // At 60 frames a second, 300 frames are five seconds of advert, and the upper bound leaves
        // the pilot 20 frames, a third of a second, to close it.
        EXPECT_GE(shownFor, 300) << "closed before it might be";
        EXPECT_LE(shownFor, 320) << "left open long after it might be closed";
        EXPECT_EQ(ads->overlay(), nullptr);
        EXPECT_FALSE(engine.held());
        if (c.revives) {
            Frames(10);
            ASSERT_NE(Player(), nullptr);
            EXPECT_EQ(Player()->hp, 50);
            EXPECT_FALSE(engine.FindWithTag(tag::RiseScreen));
        }
    }
}

}  // namespace
