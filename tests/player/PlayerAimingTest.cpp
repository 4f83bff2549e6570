// Turning and mirroring with the aim, the aim ray that bullets fly to, the
// laser sight and the camera follow.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "player/PlayerScene.h"

using playertest::PlayerScene;
using playertest::Stick;

TEST(PlayerAiming, FacingTurnsOnlyPastAbout91Degrees) {
    struct Step {
        float degrees;
        bool facingRight;
    };
    // Each turn negates the scales again; the player's depth scale becomes 0.
    const Step steps[] = {{91, true},  {92, false},  {120, false}, {91, true},
                          {-91, true}, {-92, false}, {10, true},   {170, false}};
    PlayerScene s;
    s.Frame();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.degrees);
        s.rightStick->SetValue(Stick(step.degrees, 0.4f));
        s.RunFor(0.1);
        const float sign = step.facingRight ? 1.0f : -1.0f;
        EXPECT_EQ(s.controller->gunScale, step.facingRight);
        EXPECT_EQ(s.controller->gunFix, step.facingRight ? 0.0f : 180.0f);
        EXPECT_NEAR(s.controller->gunAngle, step.degrees, 1e-3f);
        EXPECT_EQ(s.player->Scale().x, sign);
        EXPECT_EQ(s.gun->Scale().x, sign);
        EXPECT_NEAR(s.controller->gunPlayerVec.x, 0.3f * sign, 1e-6f);
        // The gun sits at its mirrored offset and points along the aim.
        EXPECT_NEAR(s.gun->Position().x, s.player->Position().x + 0.3f * sign, 1e-4f);
        float expectedGun = step.degrees - s.controller->gunFix;
        float gunDegrees = s.gun->Rotation().Degrees();
        EXPECT_NEAR(std::remainder(gunDegrees - expectedGun, 360.0f), 0.0f, 1e-3f);
    }
    EXPECT_EQ(s.player->Scale().z, 0.0f);
}

namespace {
float DegreesOf(engine::Vec2 v) {
    return std::atan2(v.y, v.x) * engine::kRadToDeg;
}
// How far apart two angles are, the short way round.
float Apart(float a, float b) {
    return std::fabs(std::remainder(a - b, 360.0f));
}
}  // namespace

// A stick along one axis (the arrow keys, a pad's d-pad, a mouse straight
// above) turns the gun, the facing and the laser as it turns the aim ray, so
// they show where the next shot goes.
TEST(PlayerAiming, TheGunFacingAndLaserShowWhereTheNextShotGoes) {
    struct Case {
        engine::Vec2 stick;
        float degrees;
        bool facesRight;
    };
    const Case cases[] = {{{-1, 0}, 180, false}, {{0, 1}, 90, true},    {{0, -1}, -90, true},
                          {{1, 0}, 0, true},     {{0, 0.3f}, 90, true}, {{-0.3f, 0}, 180, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << ", " << c.stick.y);
        PlayerScene s;
        s.player->SetPosition({0, 3, 0});
        s.Frame();
        s.rightStick->SetValue({0.3f, 0.3f});
        s.RunFor(0.1);
        ASSERT_NEAR(s.controller->gunAngle, 45.0f, 1e-4f);

        s.rightStick->SetValue(c.stick);
        s.RunFor(0.6);
        EXPECT_NEAR(s.controller->gunAngle, c.degrees, 1e-3f);
        EXPECT_EQ(s.player->Scale().x > 0, c.facesRight);
        // The laser is cast along its point's tip.
        EXPECT_LT(Apart(DegreesOf(s.laserPoint->Child(0)->Position().xy()), c.degrees), 0.01f);
        if (c.stick.Length() > 0.5f) {
            // The next shot, pushed on its way.
            size_t before = s.bullets.size();
            for (int i = 0; i < 60 && s.bullets.size() == before; ++i) s.Frame();
            auto* bullet = s.bullets.size() > before ? s.bullets.back().object.get() : nullptr;
            EXPECT_NE(bullet, nullptr);
            if (bullet) {
                EXPECT_LT(Apart(DegreesOf(bullet->Get<engine::RigidBody>()->pendingForce()), c.degrees), 2);
            }
            EXPECT_NEAR(s.controller->gunAngle, c.degrees, 1e-3f);
        }
    }
    // Released, the stick leaves the aim where it was.
    PlayerScene s;
    s.Frame();
    s.rightStick->SetValue({0, 0.3f});
    s.RunFor(0.1);
    engine::Vec2 aim = s.controller->raycast.point;
    s.rightStick->SetValue({0, 0});
    s.RunFor(0.1);
    EXPECT_NEAR(s.controller->gunAngle, 90.0f, 1e-4f);
    EXPECT_EQ(s.controller->raycast.point, aim);
}

TEST(PlayerAiming, ARayThatMeetsNothingEndsAtTheOrigin) {
    PlayerScene s({.arena = false});
    s.player->SetPosition({3, 4, 0});
    s.Frame();
    s.rightStick->SetValue({0.3f, 0});
    s.RunFor(0.1);
    EXPECT_EQ(s.controller->raycast.point, (engine::Vec2{0, 0}));
    EXPECT_EQ(s.laserLine->Position(1), (engine::Vec3{0, 0, 0}));
}

TEST(PlayerAiming, TheLaserRunsFromTheGunToTheWallItPointsAt) {
    PlayerScene s;
    s.Frame();
    s.rightStick->SetValue({0.3f, 0});
    s.RunFor(0.1);
    engine::Vec3 from = s.laserLine->Position(0);
    EXPECT_NEAR(from.x, s.laserOrigin->Position().x, 1e-5f);
    EXPECT_NEAR(s.laserLine->Position(1).x, 11.5f, 1e-3f);
    EXPECT_NEAR(s.laserLine->Position(1).y, from.y, 1e-3f);

    s.rightStick->SetValue({-0.3f, 0.0001f});
    s.RunFor(0.1);
    EXPECT_EQ(s.laserPoint->Scale(), (engine::Vec3{-1, 1, 1}));
    EXPECT_NEAR(s.laserLine->Position(1).x, -11.5f, 1e-3f);
}

TEST(PlayerAiming, TheCameraClosesFivePercentOfTheGapEachFrame) {
    PlayerScene s({.arena = false});
    s.player->SetPosition({4, 0, 0});
    s.Frame();
    engine::Vec3 c = s.camera->Position();
    EXPECT_NEAR(c.x, 0.2f, 1e-6f);
    EXPECT_EQ(c.y, 2.0f);
    EXPECT_EQ(c.z, -10.0f);
    s.Frame();
    EXPECT_NEAR(s.camera->Position().x, 0.2f + 3.8f * 0.05f, 1e-5f);
}
