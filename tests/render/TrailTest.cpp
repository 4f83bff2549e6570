// Trails record where their object went and forget it after `time` seconds of
// game time.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/RenderUpdate.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;

TEST(Trail, KeepsOnlyTheLastTimeSecondsOfTheWay) {
    Engine engine;
    engine.AddFrameEndHook(UpdateRenderState);
    auto& bullet = engine.CreateObject("bullet");
    auto& trail = bullet.Add<TrailRenderer>();
    trail.time = 0.25f;

    for (int i = 0; i < 60; ++i) {
        bullet.SetPosition({i * 0.1f, 0, 0});
        engine.RunFrame(1.0 / 60);
    }
    ASSERT_FALSE(trail.points.empty());
    double now = engine.Time();
    for (const auto& p : trail.points) EXPECT_LE(now - p.time, trail.time + 1e-9);
    // A quarter second at 60 frames a second: 15 frames back, one point each.
    EXPECT_NEAR(double(trail.points.size()), 16, 1);
    EXPECT_FLOAT_EQ(trail.points.back().position.x, 5.9f);

    // At rest nothing new is recorded, and the old way fades out.
    engine.RunFrames(30, 1.0 / 60);
    EXPECT_LE(trail.points.size(), 1u);
}
