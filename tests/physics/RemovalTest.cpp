// Bodies leave the world with their objects, at the end of the frame.
#include <gtest/gtest.h>

#include "physics/Probe.h"

using namespace engine;
using physics_test::Place;
using physics_test::Probe;
using physics_test::Steps;

namespace {

struct RemovalCase {
    const char* name;
    const char* removed;
};

class RemovedObject : public testing::TestWithParam<RemovalCase> {};

TEST_P(RemovedObject, TakesItsBodyAtTheEndOfTheFrame) {
    Engine e;
    // One body each: a body with its collider (added first), a lone collider,
    // and a child body under an empty parent.
    SceneObject& a = Place(e, "body", {0, 0});
    a.Add<BoxCollider>();
    a.Add<RigidBody>();
    Place(e, "lone", {3, 0}).Add<BoxCollider>();
    SceneObject& parent = Place(e, "parent", {6, 0});
    SceneObject& child = e.CreateObject("child", &parent);
    child.Add<RigidBody>();
    child.Add<CircleCollider>();
    Steps(e, 1);
    ASSERT_EQ(e.physics().BodyCount(), 3u);

    size_t countInLateUpdate = 0;
    Probe& remover = Place(e, "remover", {20, 20}).Add<Probe>();
    remover.frameUpdate = [&](Probe& p) {
        for (SceneObject* o : p.engine().AllObjects())
            if (o->name() == GetParam().removed) p.engine().Remove(*o);
        p.frameUpdate = nullptr;
    };
    remover.lateUpdate = [&](Probe&) { countInLateUpdate = e.physics().BodyCount(); };
    Steps(e, 1);
    EXPECT_EQ(countInLateUpdate, 3u);
    EXPECT_EQ(e.physics().BodyCount(), 2u);
    Steps(e, 3);
    EXPECT_EQ(e.physics().BodyCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovedObject,
                         testing::Values(RemovalCase{"BodyWithCollider", "body"}, RemovalCase{"LoneCollider", "lone"},
                                         RemovalCase{"ParentOfABody", "parent"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
