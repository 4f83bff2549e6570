// Round start: health paid for the power-ups, the skin, the round counter and
// the pistol that every round begins with.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "player/PlayerScene.h"
#include "world/ProgressStore.h"

using playertest::PlayerScene;
using world::ProgressStore;

// The rows fit a start of 100 with prices that add up: 20 for the double jump, 50 for regen and 50
// for "explosionBullet". Double jump with "explosionBullet" leaves 100 - 20 - 50 = 30. The last
// row also stores "explosion", which is not the full bullet name and so costs nothing.
TEST(PlayerStart, HealthAndBarFollowTheChosenPowerUps) {
    struct Case {
        int doubleJump;
        int regen;
        const char* bullet;
        int hp;
    };
    const Case cases[] = {
        {0, 0, "", 100},
        {0, 0, "bullet", 100},
        {1, 0, "bullet", 80},
        {0, 1, "bullet", 50},
        {0, 0, "explosionBullet", 50},
        {1, 0, "explosionBullet", 30},
        {1, 1, "bullet", 30},
        // A value other than 1 is not a chosen power-up.
        {2, 2, "explosion", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.doubleJump << " " << c.regen << " " << c.bullet);
        PlayerScene s({.arena = false});
        // Written after the scene is built and before its first frame, because the player reads
        // its choices when that frame starts the round.
        ProgressStore::WriteInt("doubleJump", c.doubleJump);
        ProgressStore::WriteInt("regen", c.regen);
        ProgressStore::WriteText("CurrentBullet", c.bullet);
        s.Frame();
        EXPECT_EQ(s.controller->hp, c.hp);
        // Only the x scale carries the health, as a share of 100: 80 health gives 0.8.
        EXPECT_FLOAT_EQ(s.hpBar->Scale().x, float(c.hp) * 0.01f);
        EXPECT_EQ(s.hpBar->Scale().y, 1);
        EXPECT_EQ(s.hpBar->Scale().z, 0);
    }
}

TEST(PlayerStart, ReadsTheStoreCountsTheRoundAndHidesTheEndScreens) {
    struct Case {
        int skinCount;
        int skinId;
        std::vector<std::string> triggers;
    };
    const Case cases[] = {
        {4, 2, {"skinTrigger2"}},
        {4, 0, {}},  // the default look has no trigger
        {4, 4, {}},  // beyond the skin list
        {0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skin " << c.skinId << " of " << c.skinCount);
        PlayerScene s({.arena = false});
        ProgressStore::WriteInt("SkinCount", c.skinCount);
        ProgressStore::WriteInt("SkinID", c.skinId);
        ProgressStore::WriteInt("HighScore", 77);
        ProgressStore::WriteInt("Coin", 640);
        ProgressStore::WriteInt("DeathCount", 3);
        s.Frame();
        // The whole list is compared, so a row with no triggers fails if any skin trigger fires.
        EXPECT_EQ(s.animator->firedTriggers(), c.triggers);
        EXPECT_EQ(s.controller->highScore, 77);
        EXPECT_EQ(s.controller->coin, 640);
        // Nobody dies in this single frame: the count goes from 3 to 4 because the round starts.
        EXPECT_EQ(ProgressStore::ReadInt("DeathCount"), 4);
        EXPECT_FALSE(s.restartScreen->activeSelf());
        EXPECT_FALSE(s.riseScreen->activeSelf());
        EXPECT_TRUE(s.gameScreen->activeSelf());
        EXPECT_TRUE(s.laserLine->useWorldSpace);
        EXPECT_EQ(s.controller->gunPlayerVec, (engine::Vec3{0.3f, 0, 0}));
        // The in-round score keeps its scene text until the first kill.
        EXPECT_EQ(s.scoreText->text(), "SCORE : 0");
    }
}

// The gun change takes two frames. The first replaces the stored 5 with 0 and raises changeGun;
// the second sees the flag, clears it and fills in the gun's values and picture.
TEST(PlayerStart, FirstFrameStoresThePistolAndTheSecondAppliesIt) {
    PlayerScene s({.arena = false});
    // Left behind by a round that ended without a death.
    ProgressStore::WriteInt("WeaponID", 5);
    s.Frame();
    EXPECT_EQ(ProgressStore::ReadInt("WeaponID"), 0);
    EXPECT_TRUE(s.controller->changeGun);
    EXPECT_EQ(s.controller->bulletCount, 0);
    EXPECT_EQ(s.bulletCountText->text(), "∞ / ∞");
    EXPECT_EQ(s.gunSprite->picture.name, "");

    s.Frame();
    EXPECT_FALSE(s.controller->changeGun);
    // The count is 1 although the label shows the endless sign, so the text is not simply this
    // number.
    EXPECT_EQ(s.controller->bulletCount, 1);
    EXPECT_EQ(s.controller->fireTimeDelay, 0.5f);
    EXPECT_EQ(s.controller->knockbackF, 500);
    EXPECT_EQ(s.gunSprite->picture.name, "gun0");
    EXPECT_EQ(s.bulletCountText->text(), "∞ / ∞");
}

TEST(PlayerStart, ScoreUpShowsTheScoreAndStopsAtTheLimit) {
    PlayerScene s({.arena = false});
    s.Frame();
    s.controller->scoreUp(5);
    s.controller->scoreUp(20);
    EXPECT_EQ(s.scoreText->text(), "SCORE : 25");
    // 25 + 2147483647 does not fit in an int, and signed overflow is undefined in C++, so the sum
    // has to be limited before it is stored.
    s.controller->scoreUp(2147483647);
    EXPECT_EQ(s.controller->score, 2147483647);
    EXPECT_EQ(s.scoreText->text(), "SCORE : 2147483647");
}

TEST(PlayerStart, AMissingScenePartIsNamedAndThePlayerStaysIdle) {
    PlayerScene s({.arena = false});
    s.controller->bullet = nullptr;
    // The bar object still exists but can no longer be found by its tag, a different failure from
    // the null reference above.
    s.hpBar->SetTag("");
    engine::Log::Capture log;
    s.Frames(3);
    // One line for two missing parts over three frames: they are reported together, and not again
    // on later frames. ASSERT, because the checks below index the first line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("object tagged \"HPBar\""), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(", bullet"), std::string::npos) << log.lines()[0];
    EXPECT_FALSE(s.controller->enabled());
    // Still 0, so the start gave up before it counted the round.
    EXPECT_EQ(ProgressStore::ReadInt("DeathCount"), 0);
}
