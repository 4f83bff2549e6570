// Forces, velocities and moves by code on a body driven by the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/Probe.h"

using namespace engine;
using physics_test::Place;
using physics_test::Steps;

namespace {

// One row of the force test. stepsBefore picks the state the force meets: with 0 no step has run,
// so the force has to be kept until the body is created.
struct ForceCase {
    const char* name;
    float mass;
    Vec2 force;
    int stepsBefore;  // 0: the body does not exist yet; 60: it has fallen asleep
};

class ForceActsOneStep : public testing::TestWithParam<ForceCase> {};

TEST_P(ForceActsOneStep, ChangesVelocityByForceOverMassTimesStepOnce) {
    const ForceCase& k = GetParam();
    Engine e;
    // Without gravity the velocity comes from the added force alone, and a body left still for 60
    // steps can fall asleep.
    e.physics().SetGravity({0, 0});
    SceneObject& o = Place(e, "box", {0, 0});
    auto& body = o.Add<RigidBody>();
    body.mass = k.mass;
    // Density would give a mass of 4: the body's own mass must win.
    o.Add<BoxCollider>().size = {2, 2};
    Steps(e, k.stepsBefore);

    // Two halves must add up to the whole force; if the second call replaced the first, the
    // velocity would come out at half.
    body.AddForce(k.force * 0.5f);
    body.AddForce(k.force * 0.5f);
    Steps(e, 1);
    // Force over mass times one step: 10 / 0.5 * 0.02 gives 0.4 for the first case, 7 / 1 * 0.02
    // gives 0.14 for the sleeping one, which the force must also wake.
    Vec2 expected = k.force * (1.0f / k.mass * float(Engine::kPhysicsStep));
    EXPECT_NEAR(body.Velocity().x, expected.x, 1e-5f);
    EXPECT_NEAR(body.Velocity().y, expected.y, 1e-5f);

    // No force is added here, so the velocity must hold. A force that was kept would bring the
    // first case from 0.4 to 2.4 after these five steps.
    Steps(e, 5);
    EXPECT_NEAR(body.Velocity().x, expected.x, 1e-5f) << "the force acted again";
    EXPECT_NEAR(body.Velocity().y, expected.y, 1e-5f) << "the force acted again";
}

INSTANTIATE_TEST_SUITE_P(Cases, ForceActsOneStep,
                         testing::Values(ForceCase{"BeforeTheBodyExists", 0.5f, {10, 0}, 0},
                                         ForceCase{"OnAMovingWorld", 2.5f, {-3, 40}, 3},
                                         ForceCase{"OnASleepingBody", 1.0f, {0, 7}, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    bool velocityBeforeFirstStep;
};

class CodeMove : public testing::TestWithParam<MoveCase> {};

TEST_P(CodeMove, KeepsTheVelocityAndStartsTheNextStepFromThere) {
    Engine e;
    e.physics().SetGravity({0, 0});
    SceneObject& o = Place(e, "mover", {0, 0});
    auto& body = o.Add<RigidBody>();
    o.Add<CircleCollider>();
    // Set before any step has run, so the velocity has to survive until the body is created; the
    // other case sets it on a body that has already stepped.
    if (GetParam().velocityBeforeFirstStep) body.SetVelocity({3, 0});
    Steps(e, 5);
    if (!GetParam().velocityBeforeFirstStep) body.SetVelocity({3, 0});
    Steps(e, 1);

    // The step after this must start at the new place and still apply the velocity: x = -5 + 3 *
    // 0.02 = -4.94.
    o.SetPosition({-5, 2, 7});
    Steps(e, 1);
    EXPECT_NEAR(o.Position().x, -5 + 3 * Engine::kPhysicsStep, 1e-4);
    EXPECT_NEAR(o.Position().y, 2, 1e-4);
    EXPECT_EQ(o.Position().z, 7) << "depth is the object's own";
    EXPECT_NEAR(body.Velocity().x, 3, 1e-5);
    EXPECT_NEAR(body.Velocity().y, 0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodeMove,
                         testing::Values(MoveCase{"VelocitySetBeforeTheBodyExists", true},
                                         MoveCase{"VelocitySetOnTheBody", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BodyWriteBack, FallingBodyCarriesItsObjectAndAChildAlong) {
    Engine e;
    SceneObject& o = Place(e, "faller", {1, 10});
    o.Add<RigidBody>();
    o.Add<BoxCollider>();
    SceneObject& child = e.CreateObject("feet", &o);
    child.SetLocalPosition({0, -1, 0});
    Steps(e, 50);  // one second
    // Semi-implicit Euler: y = 10 - g * dt^2 * n(n+1)/2.
    float expected = 10.0f - 9.81f * 0.02f * 0.02f * 50 * 51 / 2;
    // The fall is 9.81 * 0.0004 * 1275, about 5.003, so y ends near 4.997. The continuous formula
    // would give 5.095, well outside the tolerance.
    EXPECT_NEAR(o.Position().y, expected, 1e-3f);
    EXPECT_NEAR(o.Position().x, 1, 1e-6f);
    // The child has no body; it moves only because its parent's position is written back.
    EXPECT_NEAR(child.Position().y, expected - 1, 1e-3f);
}

}  // namespace

// Box2D aborts on an angle that is not finite: a rotation of infinite
// degrees (a value that overflowed on the way) leaves the body unturned.
TEST(BodyWriteBack, ARotationThatIsNotFiniteReachesNoBody) {
    // Covers both ways a rotation can reach a body: when it is created, and when it already
    // exists.
    for (bool bodyFirst : {false, true}) {
        SCOPED_TRACE(bodyFirst ? "turned after the body exists" : "turned before");
        Engine e;
        SceneObject& o = Place(e, "box", {0, 0});
        o.Add<RigidBody>();
        o.Add<BoxCollider>().size = {1, 1};
        // A collider without a RigidBody, so the same rotation is tried on an object that does not
        // fall.
        SceneObject& still = Place(e, "still", {5, 0});
        still.Add<BoxCollider>().size = {1, 1};
        if (bodyFirst) Steps(e, 1);
        o.SetRotation(Rotation::FromDegrees(std::numeric_limits<float>::infinity()));
        still.SetRotation(Rotation::FromDegrees(std::numeric_limits<float>::infinity()));
        // An abort here would end the whole test program, so getting past these steps is itself
        // part of the check.
        Steps(e, 3);
        EXPECT_TRUE(std::isfinite(o.Position().y));
    }
}
