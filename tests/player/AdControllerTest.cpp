// The ads service: one instance across scene loads, placements that never
// touch each other, coin rewards rounded half to even, and events that wait
// for the main thread's end of frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "game/services/AdController.h"
#include "player/FakeAdNetwork.h"
#include "player/PlayerScene.h"
#include "world/ProgressStore.h"

using playertest::FakeAds;
using playertest::PlayerScene;
using world::ProgressStore;

namespace {

// The tag goes on before the component, and the first test finds the service through it after each
// load. A scene builder drops the returned reference, because the object it just made may be a
// copy that removes itself.
game::AdController& AddService(engine::Engine& e) {
    engine::SceneObject& o = e.CreateObject("AdService");
    o.SetTag("AdController");
    return o.Add<game::AdController>();
}

// Counts by component, not by tag or live instance, so a copy that failed to remove itself would
// show up here.
int ServicesAlive(engine::Engine& e) {
    int n = 0;
    for (auto* o : e.AllObjects()) n += o->Get<game::AdController>() != nullptr;
    return n;
}

}  // namespace

TEST(AdService, TheFirstInstanceOutlivesSceneLoadsAndLaterCopiesRemoveThemselves) {
    FakeAds ads;
    world::ProgressStore::Reset();
    engine::Engine e;
    // Each load of scene 0 makes another service, while the other scenes make none, so the loads
    // below cover both meeting a copy and surviving in a scene without one.
    e.SetSceneBuilder([](engine::Engine& en, int index) {
        if (index == 0)
            AddService(en);
        else
            en.CreateObject("Arena");
        return true;
    });
    ASSERT_TRUE(e.LoadSceneNow(0));
    e.RunFrame(1.0 / 60);
    game::AdController* live = game::AdController::LiveInstance();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(ads.net->initializedWith, std::vector<std::string>{"app-1"});
    EXPECT_EQ(ads.net->interstitialLoads, 1);
    EXPECT_EQ(ads.net->loads["unit-coin"], 1);
    EXPECT_EQ(ads.net->loads["unit-revive"], 1);

    // Scenes 1 and 2 have no service of their own, so only the survivor can be counted there; each
    // return to 0 brings a fresh copy. The two frames after a load give that copy time to go
    // before the count.
    for (int index : {1, 0, 2, 0}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(e.LoadSceneNow(index));
        e.RunFrames(2, 1.0 / 60);
        EXPECT_EQ(ServicesAlive(e), 1);
        EXPECT_EQ(game::AdController::LiveInstance(), live);
        EXPECT_EQ(e.FindWithTag("AdController"), &live->object());
    }
    // The copies asked the network for nothing.
    EXPECT_EQ(ads.net->initializedWith.size(), 1u);
    EXPECT_EQ(ads.net->interstitialLoads, 1);
    EXPECT_EQ(ads.net->loads["unit-coin"], 1);
}

TEST(AdService, ACoinRewardIsRoundedHalfToEvenAndAddedWithoutOverflow) {
    struct Case {
        int stored;
        double amount;
        int expected;
    };
    const int max = std::numeric_limits<int32_t>::max();
    // Ties go to the even neighbour: 2.5 pays 2, 3.5 pays 4, and -1.5 becomes -2, which takes 7
    // down to 5. Sums past the 32-bit maximum stop at it, as with max - 1 plus 10, and a reward
    // that is not a number leaves the 5 coins alone.
    const Case cases[] = {
        {120, 10, 130}, {0, 2.5, 2}, {0, 3.5, 4},        {0, 0.5, 0},    {7, -1.5, 5},
        {0, 2.4, 2},    {0, 2.6, 3}, {max - 1, 10, max}, {0, 1e12, max}, {5, std::nan(""), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " + " << c.amount);
        // A new network and engine for each case keep the load counts exact: one load at start-up,
        // and a second once the shown video has closed.
        FakeAds ads;
        world::ProgressStore::Reset();
        engine::Engine e;
        game::AdController& service = AddService(e);
        e.RunFrame(1.0 / 60);
        ProgressStore::WriteInt("Coin", c.stored);
        ads.net->Fill("unit-coin");
        ads.net->rewards["unit-coin"] = c.amount;
        engine::Log::Capture log;
        service.ShowRewardedBasedVideo();
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), c.stored) << "paid only on the main thread's turn";
        e.RunFrame(1.0 / 60);
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), c.expected);
        EXPECT_EQ(log.Count("Coin ad started."), 1u);
        // Closed: the coin placement loads its next video.
        EXPECT_EQ(ads.net->loads["unit-coin"], 2);
        EXPECT_EQ(ads.net->loads["unit-revive"], 1);
    }
}

TEST(AdService, EachRewardReachesOnlyItsOwnPlacement) {
    FakeAds ads;
    PlayerScene s({.arena = false, .adService = true});
    ProgressStore::WriteInt("Coin", 120);
    s.Frame();
    game::AdController* service = game::AdController::LiveInstance();
    ASSERT_NE(service, nullptr);
    // The hit takes hp to 0, so a coin reward that wrongly reached the revive placement would show
    // as hp above 0 in the loop below.
    s.controller->PlayerHit(100);
    ads.net->rewards["unit-coin"] = 10;
    ads.net->rewards["unit-revive"] = 1;
    engine::Log::Capture log;

    // Several coin videos: each pays once, and none revives.
    for (int i = 1; i <= 3; ++i) {
        // Each closed video is replaced by a new load, which has to be filled again before the
        // next show can play.
        ads.net->Fill("unit-coin");
        service->ShowRewardedBasedVideo();
        s.Frame();
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), 120 + 10 * i);
        EXPECT_EQ(s.controller->hp, 0);
    }
    // The revive video revives once and pays nothing.
    ads.net->Fill("unit-revive");
    service->ShowRewardedBasedVideoRise();
    s.Frame();
    EXPECT_EQ(s.controller->hp, 50);
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 150);
    EXPECT_EQ(s.Plays(4), 0u);
    // One load at start-up plus one for each closed video: 1 + 1 for revive, 1 + 3 for coins.
    EXPECT_EQ(ads.net->loads["unit-revive"], 2);
    EXPECT_EQ(ads.net->loads["unit-coin"], 4);
}

TEST(AdService, ShowsDoNothingUntilLoadedAndAClosedInterstitialIsReplaced) {
    FakeAds ads;
    world::ProgressStore::Reset();
    engine::Engine e;
    game::AdController& service = AddService(e);
    e.RunFrame(1.0 / 60);
    engine::Log::Capture log;

    // Nothing has been filled yet, so none of these calls may reach the network as a show.
    service.ShowInterstitial();
    service.ShowRewardedBasedVideo();
    service.ShowRewardedBasedVideoRise();
    e.RunFrame(1.0 / 60);
    EXPECT_EQ(ads.net->interstitialShows, 0);
    EXPECT_TRUE(ads.net->shows.empty());

    ads.net->FillInterstitial();
    service.ShowInterstitial();
    EXPECT_EQ(ads.net->interstitialShows, 1);
    e.RunFrame(1.0 / 60);
    // The replacement is made and loaded during the frame after the close, giving two of each with
    // the one from start-up.
    EXPECT_EQ(ads.net->interstitialsMade, 2);
    EXPECT_EQ(ads.net->interstitialLoads, 2);
    service.ShowInterstitial();  // the new one has not loaded
    EXPECT_EQ(ads.net->interstitialShows, 1);

    // A video closed before its reward grants nothing and loads again; a
    // revive reward with no player in the scene does nothing.
    ads.net->Fill("unit-coin");
    ads.net->Fill("unit-revive");
    ads.net->rewards["unit-revive"] = 1;
    // No reward is set for the coin unit, so its video closes unpaid; the 9 coins would reveal any
    // payment, from either placement.
    ProgressStore::WriteInt("Coin", 9);
    service.ShowRewardedBasedVideo();
    service.ShowRewardedBasedVideoRise();
    e.RunFrame(1.0 / 60);
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 9);
    // The coin video's first show, before it had loaded, asked for it again.
    EXPECT_EQ(ads.net->loads["unit-coin"], 3);
    // Unlike the coin placement, the early revive show asked for no load: one at start-up and one
    // after the close make 2.
    EXPECT_EQ(ads.net->loads["unit-revive"], 2);
}

TEST(AdService, TheDefaultNetworkNeverFills) {
    // No fake is installed in this test, so the service runs on the network that the reset leaves
    // in place.
    sdk::ResetAdNetwork();
    world::ProgressStore::Reset();
    engine::Engine e;
    game::AdController& service = AddService(e);
    e.RunFrame(1.0 / 60);
    service.ShowInterstitial();
    service.ShowRewardedBasedVideo();
    service.ShowRewardedBasedVideoRise();
    e.RunFrames(3, 1.0 / 60);
    // Shows that never had a video must leave no event waiting and pay no coins, even after
    // several frames.
    EXPECT_EQ(sdk::CurrentAdNetwork()->events().PendingCount(), 0u);
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 0);
}
