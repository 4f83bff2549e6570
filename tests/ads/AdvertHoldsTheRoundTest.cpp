// A full-screen advert covers the round and the round stands still under it,
// exactly as in a pause (game time, physics, routines, spawning); the
// network's events still run, so a revive video's reward raises the player,
// who fights on only once the advert has been closed.
#include <cstdio>
#include <string>
#include <vector>

#include "ads/AdsWorld.h"
#include "game/services/AdController.h"
#include "world/ProgressStore.h"

using namespace adstest;

namespace {

constexpr int kArena = 1;

// What a player could tell apart, the advert aside: the clocks, every
// object where it is and whether it shows, the player's counters.
std::vector<std::string> RoundState(AdsWorld& w) {
    std::vector<std::string> lines;
    char line[256];
    std::snprintf(line, sizeof line, "frame %llu time %a scale %a", (unsigned long long)w.engine.FrameCount(),
                  w.engine.Time(), double(w.engine.TimeScale()));
    lines.push_back(line);
    for (engine::SceneObject* o : w.engine.AllObjects()) {
        if (o->Path().rfind("Advertisement", 0) == 0) continue;
        engine::Vec3 p = o->Position();
        std::snprintf(line, sizeof line, "%s %d %a %a", o->Path().c_str(), int(o->IsActive()), double(p.x),
                      double(p.y));
        lines.push_back(line);
    }
    game::PlayerController* player = w.player();
    lines.push_back("player hp " + std::to_string(player->hp) + " score " + std::to_string(player->score) + " coin " +
                    std::to_string(player->coin) + " protected " + std::to_string(player->spawnProtect));
    return lines;
}

// The same round twice, the second time with an interstitial shown for a
// while in its middle: once it is closed, the round goes on as if it had
// never shown.
TEST(AdvertOverTheRound, TheRoundStandsStillUnderItAsInAPause) {
    struct Case {
        const char* name;
        int framesBefore;
        int framesShown;  // the countdown is 300 frames
    };
    const Case cases[] = {{"closed as soon as it may be", 200, 300}, {"left open a while", 450, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto play = [&](bool advert) {
            AdsWorld w;
            w.EnterArena(kArena);
            w.Frame(c.framesBefore);
            w.player()->spawnProtect = true;  // the round lasts
            if (advert) {
                game::AdController::LiveInstance()->ShowInterstitial();
                EXPECT_NE(w.advert(), nullptr);
                std::vector<std::string> under = RoundState(w);
                w.Frame(c.framesShown);
                EXPECT_TRUE(w.engine.held());
                EXPECT_EQ(RoundState(w), under) << "the round moved under the advert";
                w.ClickCloseOnAdvert();
                EXPECT_EQ(w.advert(), nullptr);
                EXPECT_EQ(RoundState(w), under);
            }
            w.Frame(400);
            return RoundState(w);
        };
        EXPECT_EQ(play(true), play(false));
    }
}

TEST(AdvertOverTheRound, ARevivePaysUnderTheAdvertAndThePlayerFightsOnOnceItCloses) {
    AdsWorld w;
    w.EnterArena(kArena);
    w.player()->PlayerHit(1000);
    w.Frame();
    w.Click("HUD/RiseScreen/ReviveWithAd");
    ASSERT_NE(w.advert(), nullptr);
    double time = w.engine.Time();

    w.WatchToEnd();
    EXPECT_EQ(w.player()->hp, 50) << "the reward handler ran under the advert";
    EXPECT_FALSE(w.Find("HUD/RiseScreen")->activeSelf());
    // A player who does not close it at once is still there after a while.
    w.Frame(600);
    EXPECT_EQ(w.engine.Time(), time);
    EXPECT_TRUE(w.player()->spawnProtect);
    EXPECT_EQ(w.player()->hp, 50);

    w.ClickCloseOnAdvert();
    w.Frame(60);
    EXPECT_GT(w.engine.Time(), time + 0.9);
    EXPECT_TRUE(w.player()->spawnProtect) << "the protection starts when the round goes on";
    w.Frame(100);
    EXPECT_FALSE(w.player()->spawnProtect);
}

}  // namespace
