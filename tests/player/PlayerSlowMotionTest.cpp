// Slow motion: the budget, its release and recharge, and the request latch.
#include <gtest/gtest.h>

#include "player/PlayerScene.h"

using playertest::PlayerScene;

namespace {

// Frames run until the time scale written by the player differs from `scale`.
int FramesAt(PlayerScene& s, float scale, int limit) {
    int n = 0;
    while (n < limit) {
        s.Frame();
        if (s.engine.TimeScale() != scale) break;
        ++n;
    }
    return n;
}

}  // namespace

TEST(PlayerSlowMotion, AHeldStickSpendsTheBudgetThenRechargesForTwentyFiveSeconds) {
    PlayerScene s({.arena = false});
    s.Frame();
    s.leftStick->SetValue({0, -1});

    // Counting the halved frame time twice makes the budget last about 3.5
    // real seconds.
    int slow = FramesAt(s, 0.5f, 1000);
    EXPECT_NEAR(slow / 60.0, 3.5, 0.02);
    EXPECT_FALSE(s.controller->slowMotion);
    EXPECT_EQ(s.controller->slowMotionControlTime, 0);

    double rechargeStart = s.engine.Time();
    float lastBar = 0;
    int recharging = 0;
    while (s.engine.TimeScale() == 1.0f && recharging < 3000) {
        float bar = s.slowMotionBar->Scale().x;
        EXPECT_GE(bar, lastBar);
        lastBar = bar;
        s.Frame();
        ++recharging;
    }
    EXPECT_NEAR(s.engine.Time() - rechargeStart, 25.0, 0.05);
    EXPECT_NEAR(lastBar, 1.0f, 0.01f);
    // Still held: slow again at once, with a full budget.
    EXPECT_EQ(s.engine.TimeScale(), 0.5f);
    EXPECT_TRUE(s.controller->slowMotion);
}

TEST(PlayerSlowMotion, ReleasingKeepsTheRestOfTheBudgetAndTheBarShowsItOnlyWhileSlowing) {
    PlayerScene s({.arena = false});
    s.Frame();
    s.leftStick->SetValue({0, -0.5f});
    s.Frames(10);
    EXPECT_EQ(s.engine.TimeScale(), 1.0f) << "exactly -0.5 does not slow";

    s.leftStick->SetValue({0, -0.9f});
    s.Frames(60);
    float used = s.controller->slowMotionControlTime;
    float bar = s.slowMotionBar->Scale().x;
    EXPECT_NEAR(bar, (3.5f - used) / 3.5f, 1e-6f);

    s.leftStick->SetValue({0, 0});
    s.Frames(100);
    EXPECT_EQ(s.engine.TimeScale(), 1.0f);
    EXPECT_EQ(s.controller->slowMotionControlTime, used);
    EXPECT_EQ(s.slowMotionBar->Scale().x, bar);

    s.leftStick->SetValue({0, -0.9f});
    s.Frame();
    EXPECT_EQ(s.engine.TimeScale(), 0.5f);
    // A one-frame push spends twice that frame's time.
    EXPECT_NEAR(s.controller->slowMotionControlTime, used + 2.0f / 60.0f, 1e-5f);
}

TEST(PlayerSlowMotion, APushDuringRechargeGivesOneSlowFrameWhenItCompletes) {
    PlayerScene s({.arena = false});
    s.Frame();
    s.leftStick->SetValue({0, -1});
    FramesAt(s, 0.5f, 1000);
    ASSERT_FALSE(s.controller->slowMotion);
    s.leftStick->SetValue({0, 0});
    s.Frames(60);

    s.leftStick->SetValue({0, -1});
    s.Frame();
    s.leftStick->SetValue({0, 0});
    EXPECT_EQ(s.engine.TimeScale(), 1.0f);
    EXPECT_TRUE(s.controller->slowJoy);

    FramesAt(s, 1.0f, 3000);
    ASSERT_EQ(s.engine.TimeScale(), 0.5f);
    EXPECT_FALSE(s.controller->slowJoy);
    s.Frame();
    EXPECT_EQ(s.engine.TimeScale(), 1.0f);
    EXPECT_TRUE(s.controller->slowMotion);
    EXPECT_NEAR(s.controller->slowMotionControlTime, 2.0f / 60.0f, 1e-6f);
}
