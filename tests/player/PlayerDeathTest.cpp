// Going down, the revive offer and its two ways back, and the death
// operation's store writes, labels and interstitial.
#include <gtest/gtest.h>

#include <string>

#include "player/FakeAdNetwork.h"
#include "player/PlayerScene.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

using playertest::FakeAds;
using playertest::PlayerScene;
using world::ProgressStore;

namespace {

// Five props placed well away from the player, at x 40 to 52 and y 40. Two share the tag "Enemie"
// and the other three have a tag each, so a removal that misses one of the four tags leaves a
// survivor to count.
struct Enemies {
    engine::ObjectRef refs[5];
    explicit Enemies(PlayerScene& s) {
        const char* tags[] = {"Enemie", "Enemie", "EnemieB", "EnemieC", "EnemieD"};
        for (int i = 0; i < 5; ++i) refs[i] = s.Prop("Enemy", tags[i], {40.0f + i * 3, 40, 0}).ref();
    }
    // A reference turns false once its object is gone, so the removed enemies can be counted
    // without touching them.
    int Alive() const {
        int n = 0;
        for (auto& r : refs) n += bool(r);
        return n;
    }
};

}  // namespace

TEST(PlayerDeath, GoingDownRemovesEveryEnemyHidesThePlayerAndOffersARevive) {
    PlayerScene s;
    ProgressStore::WriteInt("Coin", 40);
    Enemies enemies(s);
    s.RunFor(0.5);
    s.player->SetPosition({0, 3, 0});
    // A sideways speed given before the hit, to show later that going down does not stop the body:
    // 2 units a second for half a second is about 1 unit, and the check asks for more than 0.8.
    s.body->SetVelocity({2, 0});

    // More than the 100 health held, so the health and its bar must stop at 0 instead of going
    // negative.
    s.controller->PlayerHit(150);
    EXPECT_EQ(s.controller->hp, 0);
    EXPECT_EQ(s.hpBar->Scale().x, 0);
    EXPECT_EQ(s.deathBursts, 1);
    EXPECT_TRUE(s.riseScreen->activeSelf());
    EXPECT_FALSE(s.restartScreen->activeSelf());
    EXPECT_FALSE(s.controller->firstDeath);
    EXPECT_FALSE(s.controller->enabled());
    EXPECT_FALSE(s.sprite->enabled());
    EXPECT_FALSE(s.box->enabled());
    EXPECT_EQ(s.body->GravityScale(), 0);
    EXPECT_FALSE(s.gun->activeSelf());
    // Only the two props tagged "Enemie" belong in this list, not all five.
    EXPECT_EQ(s.controller->enemieAs.size(), 2u);
    EXPECT_EQ(s.sprite->color, (engine::Color{1, 0.5f, 0.5f, 1}));

    // The enemies are counted after a frame has run, which gives their removal time to finish.
    s.Frame();
    EXPECT_EQ(enemies.Alive(), 0);
    // Without gravity or collider the body drifts on with its velocity.
    s.RunFor(0.5);
    EXPECT_NEAR(s.player->Position().y, 3, 0.05f);
    EXPECT_GT(s.player->Position().x, 0.8f);
    // Nothing reaches the store before the death operation.
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 40);
    // Sound 4 goes with the player's answer to the offer: the tests below hear it once for a coin
    // revive, taken or refused, and once for Death. Zero plays here means that neither has run.
    EXPECT_EQ(s.Plays(4), 0u);
}

TEST(PlayerDeath, ACoinReviveNeeds500Coins) {
    struct Case {
        int coins;
        bool revives;
    };
    // The limit is inclusive: 499 is refused, 500 leaves 0 and 1200 leaves 700. A refusal must
    // change nothing, so the checks below expect the player still down, hidden and without
    // gravity.
    for (Case c : {Case{499, false}, Case{500, true}, Case{1200, true}}) {
        SCOPED_TRACE(c.coins);
        PlayerScene s({.arena = false});
        ProgressStore::WriteInt("Coin", c.coins);
        s.Frame();
        s.controller->PlayerHit(100);
        s.controller->RiseWithCoin();
        EXPECT_EQ(s.Plays(4), 1u);
        EXPECT_EQ(s.controller->coin, c.revives ? c.coins - 500 : c.coins);
        EXPECT_EQ(s.controller->hp, c.revives ? 50 : 0);
        EXPECT_FLOAT_EQ(s.hpBar->Scale().x, c.revives ? 0.5f : 0.0f);
        EXPECT_EQ(s.riseScreen->activeSelf(), !c.revives);
        EXPECT_EQ(s.controller->enabled(), c.revives);
        EXPECT_EQ(s.sprite->enabled(), c.revives);
        EXPECT_EQ(s.box->enabled(), c.revives);
        EXPECT_EQ(s.gun->activeSelf(), c.revives);
        EXPECT_EQ(s.body->GravityScale(), c.revives ? 1.0f : 0.0f);
        // The price is taken from the controller's count only. The store keeps the old amount
        // until the death operation or a bank writes it.
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), c.coins);
    }
}

TEST(PlayerDeath, AReviveProtectsFor2Point5Seconds) {
    // On a floor: a revive turns gravity back on.
    PlayerScene s;
    ProgressStore::WriteInt("Coin", 500);
    s.Frame();
    s.controller->PlayerHit(100);
    s.controller->RiseWithCoin();
    // The two hits fall on either side of the limit: the one at 2.4 seconds is ignored, without
    // sound 1, and the one at about 2.6 seconds takes 50 down to 40.
    s.RunFor(2.4);
    s.controller->PlayerHit(10);
    EXPECT_EQ(s.controller->hp, 50);
    EXPECT_EQ(s.Plays(1), 1u);
    s.RunFor(0.2);
    s.controller->PlayerHit(10);
    EXPECT_EQ(s.controller->hp, 40);
    EXPECT_EQ(s.Plays(1), 2u);
}

TEST(PlayerDeath, FallingOutTakesTheWholeHealthOnceProtectionEndsAndTheReviveIsAt010) {
    struct Case {
        float y;
        engine::Vec3 afterRevive;
    };
    // Below y -10 the player has fallen out, and reviving there would only mean falling again, so
    // that revive moves to (0, 1, 0). A player downed at y 3 comes back on the spot, at (5, 3, 0).
    for (Case c : {Case{-11, {0, 1, 0}}, Case{3, {5, 3, 0}}}) {
        SCOPED_TRACE(c.y);
        PlayerScene s({.arena = false});
        ProgressStore::WriteInt("Coin", 500);
        s.Frame();
        s.player->SetPosition({5, c.y, 0});
        // Protection is switched on by hand for the fallen case, so that the five frames below -10
        // can show no health lost.
        s.controller->spawnProtect = c.y < -10;
        s.Frames(5);
        if (c.y < -10) {
            // Every frame under protection only flashes.
            EXPECT_EQ(s.controller->hp, 100);
            EXPECT_EQ(s.Plays(1), 0u);
            s.controller->spawnProtect = false;
            s.Frame();
        } else {
            s.controller->PlayerHit(100);
        }
        EXPECT_EQ(s.controller->hp, 0);
        EXPECT_TRUE(s.riseScreen->activeSelf());
        s.controller->RiseWithCoin();
        EXPECT_EQ(s.player->Position(), c.afterRevive);
    }
}

TEST(PlayerDeath, TheSecondGoingDownEndsTheRoundAtOnce) {
    PlayerScene s;
    ProgressStore::WriteInt("Coin", 700);
    s.Frame();
    // Each going down gets its own enemies, so the second sweep is proved on objects that did not
    // exist at the first.
    Enemies first(s);
    s.controller->PlayerHit(100);
    s.controller->RiseWithCoin();
    s.Frame();
    EXPECT_EQ(first.Alive(), 0);

    Enemies second(s);
    // This outlasts the 2.5 seconds of protection; otherwise the next hit would be ignored.
    s.RunFor(3);
    ASSERT_EQ(s.controller->hp, 50);
    // The test does not call Death here. The hit itself must run the death operation, because the
    // one revive offer is used up, and so the store receives 700 - 500 = 200.
    s.controller->PlayerHit(60);
    EXPECT_FALSE(s.riseScreen->activeSelf());
    EXPECT_TRUE(s.restartScreen->activeSelf());
    EXPECT_FALSE(s.gameScreen->activeSelf());
    EXPECT_FALSE(s.controller->enabled());
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 200);
    EXPECT_EQ(s.coinText->text(), "COIN : 200");
    s.Frame();
    EXPECT_EQ(second.Alive(), 0);
}

TEST(PlayerDeath, DeathStoresTheResultsAndShowsAnInterstitialEveryFifthRound) {
    struct Case {
        int score;
        int storedHigh;
        int deathCountBefore;  // before this round's start adds one
        bool advertLoaded;
        int highAfter;
        const char* highText;
        const char* newHighText;
        int deathCountAfter;
        int interstitialShows;
    };
    // A high score must be beaten, not equalled: 20 against 20 is not new. The round's start adds
    // one to the count, so 3 becomes 4 and shows nothing, while 4 becomes 5, shows the advert and
    // resets to 0. The case of 9 reaches 10 and does the same. With no advert loaded the count
    // still resets.
    const Case cases[] = {
        {30, 20, 0, true, 30, "HIGHSCORE : 30", "NEW HIGHSCORE, CONGRATULATIONS!", 1, 0},
        {20, 20, 0, true, 20, "HIGHSCORE : 20", "", 1, 0},
        {5, 20, 0, true, 20, "HIGHSCORE : 20", "", 1, 0},
        {5, 20, 3, true, 20, "HIGHSCORE : 20", "", 4, 0},
        {5, 20, 4, true, 20, "HIGHSCORE : 20", "", 0, 1},
        {5, 20, 4, false, 20, "HIGHSCORE : 20", "", 0, 0},
        {5, 20, 9, true, 20, "HIGHSCORE : 20", "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score << ", count " << c.deathCountBefore);
        // The network is declared before the scene so that it is in place when the scene's advert
        // service starts, and is taken away only after the scene is destroyed.
        FakeAds ads;
        PlayerScene s({.arena = false, .adService = true});
        // These values must be stored before the first frame, when the round starts and adds one
        // to the death count.
        ProgressStore::WriteInt("HighScore", c.storedHigh);
        ProgressStore::WriteInt("DeathCount", c.deathCountBefore);
        ProgressStore::WriteInt("Coin", 90);
        s.Frame();
        if (c.advertLoaded) ads.net->FillInterstitial();
        // Written after the round has started, so the 0 found at the end can only come from the
        // death operation.
        ProgressStore::WriteInt("WeaponID", 3);
        s.controller->scoreUp(c.score);
        // Set apart from the stored 90, so that finding 123 in the store proves the controller's
        // own count was written.
        s.controller->coin = 123;
        s.controller->PlayerHit(100);
        s.controller->Death();  // the revive offer declined

        EXPECT_EQ(ProgressStore::ReadInt("HighScore"), c.highAfter);
        EXPECT_EQ(s.highscoreText->text(), c.highText);
        EXPECT_EQ(s.newHighscoreText->text(), c.newHighText);
        EXPECT_EQ(ProgressStore::ReadInt("DeathCount"), c.deathCountAfter);
        EXPECT_EQ(ads.net->interstitialShows, c.interstitialShows);
        EXPECT_EQ(ProgressStore::ReadInt("WeaponID"), 0);
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), 123);
        EXPECT_EQ(s.scoreText2->text(), "SCORE : " + std::to_string(c.score));
        EXPECT_EQ(s.coinText->text(), "COIN : 123");
        EXPECT_EQ(s.Plays(4), 1u);
        EXPECT_FALSE(s.riseScreen->activeSelf());
        EXPECT_FALSE(s.gameScreen->activeSelf());
        EXPECT_TRUE(s.restartScreen->activeSelf());
    }
}

TEST(PlayerDeath, AReviveVideoBringsThePlayerBackOnlyWhenLoadedAndWatched) {
    FakeAds ads;
    PlayerScene s({.arena = false, .adService = true});
    ProgressStore::WriteInt("Coin", 40);
    s.Frame();
    s.controller->PlayerHit(100);

    s.controller->RiseWithAd();  // nothing loaded yet
    s.Frame();
    EXPECT_EQ(s.controller->hp, 0);
    EXPECT_TRUE(s.riseScreen->activeSelf());

    // Filling makes one video available, and showing it uses the fill up. The reward entry makes
    // the fake report the video as watched; without it the video would only start and close.
    ads.net->Fill("unit-revive");
    ads.net->rewards["unit-revive"] = 1;
    s.controller->RiseWithAd();
    EXPECT_EQ(s.controller->hp, 0) << "the reward arrives through the main-thread queue";
    s.Frame();
    EXPECT_EQ(s.controller->hp, 50);
    EXPECT_FALSE(s.riseScreen->activeSelf());
    EXPECT_TRUE(s.controller->spawnProtect);
    // The reward's amount of 1 buys the revive and is not added to the coins.
    EXPECT_EQ(s.controller->coin, 40);
    // Two calls, two sounds: the attempt with nothing loaded plays it as well.
    EXPECT_EQ(s.Plays(4), 2u);
}

// Enemy bullets that reach the player in the same physics step: a kind B
// blast's four pellets, or two sniper bullets. The first lethal one sends the
// player down; the rest find a player who is down and do nothing, so the
// revive is still offered and nothing of the round is stored.
TEST(PlayerDeath, HitsArrivingTogetherAfterTheLethalOneStillLeaveTheReviveOffer) {
    struct Case {
        const char* weapon;
        int bullets;
        int hp;
    };
    // The starting health varies so that the lethal hit need not be the same bullet in each case.
    // The health must stay within what the bullets can take together, since all the cases expect
    // to reach 0.
    const Case cases[] = {{"shotgun", 4, 1}, {"shotgun", 4, 2}, {"shotgun", 4, 3}, {"shotgun", 4, 4},
                          {"shotgun", 4, 5}, {"shotgun", 4, 6}, {"sniper", 2, 25}, {"sniper", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bullets << " x " << c.weapon << " at hp " << c.hp);
        PlayerScene s({.arena = false});
        ProgressStore::WriteInt("Coin", 40);
        s.Frame();
        s.controller->hp = c.hp;
        // The bullet is a trigger without gravity on the enemy bullet layer, so it meets the
        // player as an enemy's shot and stays where it was placed.
        engine::Template enemyBullet = engine::MakeTemplate("EnemyBullet",
                                                            [](engine::Engine& e) -> engine::SceneObject& {
                                                                engine::SceneObject& b = e.CreateObject("EnemyBullet");
                                                                b.SetLayer(world::contract::layer::EnemyBullet);
                                                                b.Add<engine::RigidBody>().gravityScale = 0;
                                                                auto& collider = b.Add<engine::CircleCollider>();
                                                                collider.isTrigger = true;
                                                                collider.radius = 0.1f;
                                                                b.Add<game::BulletController>();
                                                                return b;
                                                            });
        for (int i = 0; i < c.bullets; ++i) {
            // Four bullets sit at -0.15, -0.05, 0.05 and 0.15 from the player's centre, close
            // enough to touch in the same step. Spread further apart they would arrive one after
            // another and miss the case being tested.
            engine::Vec3 at = s.player->Position() + engine::Vec3{0.1f * float(i) - 0.15f, 0, 0};
            s.engine.Instantiate(enemyBullet, at, engine::Rotation::Identity())
                .Get<game::BulletController>()
                ->EnemieGun(c.weapon);
        }
        s.Frames(3);
        EXPECT_EQ(s.controller->hp, 0);
        EXPECT_EQ(s.deathBursts, 1) << "down once";
        EXPECT_TRUE(s.riseScreen->activeSelf());
        EXPECT_FALSE(s.restartScreen->activeSelf());
        EXPECT_TRUE(s.gameScreen->activeSelf());
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), 40);
        // A second hit counted as another death would run the death operation here, store the
        // coins and swap the offer for the restart screen.
        EXPECT_EQ(s.Plays(4), 0u) << "the death operation has not run";
    }
}
