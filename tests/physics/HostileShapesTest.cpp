// Shapes that code or nested scales carry past what the physics library
// computes soundly in floats: its own checks would abort the game in the
// first step. Each shape is held at its bound with a line in the log, and
// the world goes on stepping.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "physics/Probe.h"

using namespace engine;
using physics_test::Place;
using physics_test::Steps;

namespace {

struct HostileShape {
    const char* name;
    std::function<void(SceneObject&)> give;
};

const HostileShape kShapes[] = {
    {"box far off its object",
     [](SceneObject& o) {
         o.Add<BoxCollider>().offset = {1e8f, 1e8f};
     }},
    {"box wider than floats hold soundly",
     [](SceneObject& o) {
         o.Add<BoxCollider>().size = {1e20f, 1e20f};
     }},
    {"box on an object scaled past the world",
     [](SceneObject& o) {
         o.Add<BoxCollider>().size = {1, 1};
         o.SetScale({1e10f, 1e10f, 1});
     }},
    {"circle wider than floats hold soundly", [](SceneObject& o) { o.Add<CircleCollider>().radius = 1e20f; }},
};

TEST(HostileShapes, AreHeldAtTheirBoundAndTheWorldSteps) {
    for (const HostileShape& shape : kShapes) {
        for (bool body : {false, true}) {
            SCOPED_TRACE(std::string(shape.name) + (body ? " on a falling body" : " standing alone"));
            Engine e;
            Log::Capture log;
            SceneObject& o = Place(e, "hostile", {0, 0});
            if (body) o.Add<RigidBody>();
            shape.give(o);
            SceneObject& ball = Place(e, "ball", {3, 2});
            ball.Add<RigidBody>();
            ball.Add<CircleCollider>().radius = 0.5f;
            Steps(e, 30);
            EXPECT_TRUE(std::isfinite(o.Position().x) && std::isfinite(o.Position().y));
            EXPECT_TRUE(std::isfinite(ball.Position().x) && std::isfinite(ball.Position().y));
            EXPECT_EQ(log.Count("physics: 'hostile' has a collider larger or farther from its object than 10000 "
                                "units; it is held there"),
                      1u)
                << ::testing::PrintToString(log.lines());
        }
    }
}

}  // namespace

namespace {

// A velocity set by code that the solver would overflow into values it
// aborts on: held at its bound in its own direction, or dropped.
TEST(HostileVelocities, AreHeldOrDroppedAndTheWorldSteps) {
    struct Case {
        const char* name;
        Vec2 velocity;
        bool kept;  // some speed in its direction remains
    } cases[] = {
        {"far past any speed", {3e38f, 3e38f}, true},
        {"not finite", {std::numeric_limits<float>::infinity(), 0}, false},
        {"not a number", {std::nanf(""), 1}, false},
    };
    for (const auto& c : cases) {
        for (bool bodyFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bodyFirst ? " on a stepped body" : " before the first step"));
            Engine e;
            e.physics().SetGravity({0, 0});
            SceneObject& o = Place(e, "mover", {0, 0});
            auto& body = o.Add<RigidBody>();
            o.Add<BoxCollider>().size = {1, 1};
            SceneObject& wall = Place(e, "wall", {3, 3});
            wall.Add<BoxCollider>().size = {1, 1};
            if (bodyFirst) Steps(e, 1);
            body.SetVelocity(c.velocity);
            Steps(e, 30);
            Vec2 p = o.Position().xy();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            if (c.kept)
                EXPECT_GT(p.x, 1.f);
            else
                EXPECT_EQ(p.x, 0.f);
        }
    }
}

}  // namespace
