// A ray cast right after code changed the scene sees the change: moves (also
// of a parent), layer switches, bodies and colliders switched off and on,
// colliders made since the last step, whether the ray's layers hold a few
// colliders or a crowd.
#include <gtest/gtest.h>

#include <functional>

#include "physics/Probe.h"

using namespace engine;
using physics_test::Place;
using physics_test::Steps;

namespace {

constexpr int kSeen = 1;
constexpr int kHidden = 2;

struct ChangeCase {
    const char* name;
    int crowd;  // extra colliders on the seen layer, far from the ray
    std::function<void(Engine&, SceneObject& target)> change;
    const char* expected;  // object met along +x from the origin, or null
    float hitX;
};

class RaySeesChange : public testing::TestWithParam<ChangeCase> {};

// A unit box "target" at x = 5 on the seen layer with a body, a fixed unit
// box "wall" at x = 9 behind it, and the crowd far above the ray.
TEST_P(RaySeesChange, CastRightAfterIt) {
    const ChangeCase& k = GetParam();
    Engine e;
    e.physics().SetGravity({0, 0});
    SceneObject& target = Place(e, "target", {5, 0});
    target.SetLayer(kSeen);
    target.Add<RigidBody>();
    target.Add<BoxCollider>();
    SceneObject& wall = Place(e, "wall", {9, 0});
    wall.SetLayer(kSeen);
    wall.Add<BoxCollider>();
    for (int i = 0; i < k.crowd; ++i) {
        SceneObject& o = Place(e, "crowd", {float(i % 20), 50.0f + float(i / 20)});
        o.SetLayer(kSeen);
        o.Add<CircleCollider>().radius = 0.2f;
    }
    Steps(e, 1);

    k.change(e, target);
    RayHit hit = e.physics().Raycast({0, 0}, {1, 0}, 100, LayerMask::Of(kSeen));
    if (!k.expected) {
        EXPECT_FALSE(hit);
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object->name(), k.expected);
    EXPECT_NEAR(hit.point.x, k.hitX, 1e-4f);
}

void MoveTo(SceneObject& o, float x) {
    o.SetPosition({x, 0, 0});
}

const ChangeCase kChanges[] = {
    {"Nothing", 0, [](Engine&, SceneObject&) {}, "target", 4.5f},
    {"MovedByCode", 0, [](Engine&, SceneObject& t) { MoveTo(t, 3); }, "target", 2.5f},
    {"MovedAway", 0,
     [](Engine&, SceneObject& t) {
         t.SetPosition({5, 7, 0});
     },
     "wall", 8.5f},
    {"ParentMoved", 0,
     [](Engine& e, SceneObject& t) {
         SceneObject& holder = Place(e, "holder", {0, 7});
         t.SetParent(&holder);
         Steps(e, 1);
         holder.SetPosition({0, 0, 0});
     },
     "target", 4.5f},
    {"LayerSwitched", 0, [](Engine&, SceneObject& t) { t.SetLayer(kHidden); }, "wall", 8.5f},
    {"LayerSwitchedBack", 0,
     [](Engine& e, SceneObject& t) {
         t.SetLayer(kHidden);
         Steps(e, 1);
         t.SetLayer(kSeen);
     },
     "target", 4.5f},
    {"BodySwitchedOff", 0, [](Engine&, SceneObject& t) { t.Get<RigidBody>()->SetEnabled(false); }, "wall", 8.5f},
    {"ColliderSwitchedOff", 0, [](Engine&, SceneObject& t) { t.Get<BoxCollider>()->SetEnabled(false); }, "wall", 8.5f},
    {"ColliderSwitchedBackOn", 0,
     [](Engine& e, SceneObject& t) {
         t.Get<BoxCollider>()->SetEnabled(false);
         Steps(e, 1);
         t.Get<BoxCollider>()->SetEnabled(true);
     },
     "target", 4.5f},
    {"MadeSinceTheStep", 0,
     [](Engine& e, SceneObject&) {
         SceneObject& o = Place(e, "new", {2, 0});
         o.SetLayer(kSeen);
         o.Add<RigidBody>();
         o.Add<BoxCollider>();
     },
     "new", 1.5f},
    {"WallRemoved", 0,
     [](Engine& e, SceneObject& t) {
         t.SetLayer(kHidden);
         for (SceneObject* o : e.AllObjects())
             if (o->name() == "wall") e.Remove(*o);
         e.RunFrame(0);
     },
     nullptr, 0},
    {"CrowdNothing", 60, [](Engine&, SceneObject&) {}, "target", 4.5f},
    {"CrowdMovedByCode", 60, [](Engine&, SceneObject& t) { MoveTo(t, 3); }, "target", 2.5f},
    {"CrowdLayerSwitched", 60, [](Engine&, SceneObject& t) { t.SetLayer(kHidden); }, "wall", 8.5f},
    {"CrowdBodySwitchedOff", 60, [](Engine&, SceneObject& t) { t.Get<RigidBody>()->SetEnabled(false); }, "wall", 8.5f},
};

INSTANTIATE_TEST_SUITE_P(Cases, RaySeesChange, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
