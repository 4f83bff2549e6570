// The arena's adverts on the simulated network: the revive video brings the
// player back once and pays nothing, a coin video never revives, and the
// interstitial comes at the death that ends every fifth round started,
// whether or not one had loaded by then.
#include "ads/AdsWorld.h"
#include "game/services/AdController.h"
#include "world/ProgressStore.h"

using namespace adstest;
using world::ProgressStore;

namespace {

constexpr int kArena = 1;

void GoDown(AdsWorld& w) {
    w.player()->PlayerHit(1000);
    w.Frame();
    ASSERT_TRUE(w.Find("HUD/RiseScreen")->activeSelf());
}

TEST(ReviveVideo, OnlyTheReviveVideoRaisesThePlayerOnceAndItPaysNothing) {
    AdsWorld w;
    ProgressStore::WriteInt("Coin", 120);
    w.EnterArena(kArena);
    GoDown(w);

    // A coin video watched to its end while the revive offer waits.
    game::AdController::LiveInstance()->ShowRewardedBasedVideo();
    w.WatchToEnd();
    w.ClickCloseOnAdvert();
    w.Settle();
    w.Settle();
    EXPECT_EQ(w.Coins(), 130);
    EXPECT_EQ(w.player()->hp, 0);
    EXPECT_TRUE(w.Find("HUD/RiseScreen")->activeSelf());

    w.Click("HUD/RiseScreen/ReviveWithAd");
    ASSERT_NE(w.advert(), nullptr);
    w.WatchToEnd();
    EXPECT_EQ(w.player()->hp, 50);
    EXPECT_FALSE(w.Find("HUD/RiseScreen")->activeSelf());
    EXPECT_EQ(w.Coins(), 130);

    // Marked while the revive's protection keeps hits away: nothing the
    // advert raises later revives again.
    w.player()->hp = 7;
    w.ClickCloseOnAdvert();
    w.Settle();
    w.Settle();
    EXPECT_EQ(w.player()->hp, 7);
    EXPECT_EQ(w.Coins(), 130);
    EXPECT_TRUE(w.ads->RewardedVideos().IsLoaded(kUnits.reviveUnitId));
}

// The settings file or the environment may give both rewarded placements
// one unit id: a coin video still only pays, a revive video only revives.
TEST(ReviveVideo, ThePlacementsKeepTheirHandlersApartWhateverTheirUnitIds) {
    struct Case {
        const char* name;
        sdk::AdSettings units;
    };
    const Case cases[] = {{"distinct ids", kUnits},
                          {"one id for both", {"app", "unit-interstitial", "unit-video", "unit-video"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w(Instant(), c.units);
        ProgressStore::WriteInt("Coin", 120);
        w.EnterArena(kArena);
        GoDown(w);

        game::AdController::LiveInstance()->ShowRewardedBasedVideo();
        ASSERT_NE(w.advert(), nullptr);
        w.WatchToEnd();
        w.ClickCloseOnAdvert();
        w.Settle();
        w.Settle();
        EXPECT_EQ(w.Coins(), 130);
        EXPECT_EQ(w.player()->hp, 0) << "a coin video revived the player";
        EXPECT_TRUE(w.Find("HUD/RiseScreen")->activeSelf());

        w.Click("HUD/RiseScreen/ReviveWithAd");
        ASSERT_NE(w.advert(), nullptr);
        w.WatchToEnd();
        w.ClickCloseOnAdvert();
        w.Settle();
        w.Settle();
        EXPECT_EQ(w.player()->hp, 50);
        EXPECT_FALSE(w.Find("HUD/RiseScreen")->activeSelf());
        EXPECT_EQ(w.Coins(), 130) << "a revive video paid coins";
    }
}

TEST(ReviveVideo, ClosedEarlyItLeavesTheOfferToChooseAgain) {
    AdsWorld w;
    w.EnterArena(kArena);
    GoDown(w);
    w.Click("HUD/RiseScreen/ReviveWithAd");
    w.Frame(FramesOf(2));
    w.ClickCloseOnAdvert();
    w.Settle();
    w.Settle();
    EXPECT_EQ(w.player()->hp, 0);
    EXPECT_TRUE(w.Find("HUD/RiseScreen")->activeSelf());

    w.Click("HUD/RiseScreen/ReviveWithAd");
    ASSERT_NE(w.advert(), nullptr) << "the revive video loaded again";
    w.WatchToEnd();
    EXPECT_EQ(w.player()->hp, 50);
}

TEST(Interstitial, ComesAtTheDeathEndingEveryFifthRoundStartedLoadedOrNot) {
    AdsWorld w;
    w.Load(0);
    w.Settle();
    int shownAt = 0;
    // Plays rounds `first` to `last`: each starts the arena, goes down and
    // declines the revive, which ends the round.
    auto play = [&](int first, int last) {
        for (int round = first; round <= last; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            w.Load(kArena);
            GoDown(w);
            w.Click("HUD/RiseScreen/Decline");
            ASSERT_TRUE(w.Find("HUD/RestartScreen")->activeSelf());
            if (w.advert()) {
                EXPECT_EQ(shownAt, 0) << "one interstitial per cycle";
                shownAt = round;
            }
            EXPECT_EQ(ProgressStore::ReadInt("DeathCount"), round % 5);
        }
    };

    play(1, 5);
    EXPECT_EQ(shownAt, 5);
    sdk::AdOverlay* ad = w.advert();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->kind(), sdk::AdOverlay::Kind::Interstitial);
    // It stays over the scenes that follow, and cannot be closed before its
    // countdown ends.
    w.Load(0);
    ASSERT_EQ(w.advert(), ad);
    EXPECT_FALSE(ad->closeButton().object().IsActive());
    ad->Close();
    w.Frame();
    ASSERT_EQ(w.advert(), ad);
    w.WatchToEnd();
    EXPECT_TRUE(ad->closeButton().object().IsActive());

    // The next one is still loading at the tenth death.
    w.ads->SetLoadDelay(sdk::SimulatedAdNetwork::kMaxLoadDelaySeconds);
    w.ClickCloseOnAdvert();
    w.Settle();
    EXPECT_EQ(w.advert(), nullptr);
    shownAt = 0;
    play(6, 10);
    EXPECT_EQ(shownAt, 0);

    w.ads->SetLoadDelay(0);
    w.Settle();
    play(11, 15);
    EXPECT_EQ(shownAt, 15);
}

}  // namespace
