// Collision and trigger contacts as behaviours receive them: once per begin,
// on both sides, and never from colliders that are switched off.
#include <gtest/gtest.h>

#include "physics/Probe.h"

using namespace engine;
using physics_test::Place;
using physics_test::Probe;
using physics_test::Seen;
using physics_test::Steps;

namespace {

// A fixed zone (a collider without a body) and a small body that enters it.
struct Scene {
    Engine e;
    SceneObject& zone = Place(e, "zone", {0, 0});
    BoxCollider& zoneCollider = zone.Add<BoxCollider>();
    Probe& zoneProbe = zone.Add<Probe>();
    SceneObject& mover = Place(e, "mover", {0, 20});
    RigidBody& moverBody = mover.Add<RigidBody>();
    BoxCollider& moverCollider = mover.Add<BoxCollider>();
    Probe& moverProbe = mover.Add<Probe>();

    Scene() {
        zoneCollider.size = {4, 1};
        moverCollider.size = {0.5f, 0.5f};
    }
};

struct ContactCase {
    const char* name;
    bool zoneTrigger, moverTrigger;
    float gravityScale;
    Vec2 enter;      // the solid mover lands from just above; triggers are entered
    bool zoneMoves;  // the zone comes to the mover, asleep far above
};

class ContactBegins : public testing::TestWithParam<ContactCase> {};

TEST_P(ContactBegins, ReachesBothSidesOncePerEntry) {
    const ContactCase& k = GetParam();
    Scene s;
    s.zoneCollider.isTrigger = k.zoneTrigger;
    s.moverCollider.isTrigger = k.moverTrigger;
    s.moverBody.gravityScale = k.gravityScale;
    bool trigger = k.zoneTrigger || k.moverTrigger;
    auto enter = [&] {
        if (k.zoneMoves)
            s.zone.SetPosition({0, 20, 0});
        else
            s.mover.SetPosition({k.enter, 0});
    };
    auto leave = [&] {
        if (k.zoneMoves)
            s.zone.SetPosition({0, 0, 0});
        else
            s.mover.SetPosition({0, 20, 0});
    };
    Steps(s.e, 40);

    enter();
    Steps(s.e, 20);
    // Mirroring keeps the shape: no new contact while it stays.
    for (int i = 0; i < 10; ++i) {
        Vec3 scale = s.mover.Scale();
        s.mover.SetScale({-scale.x, scale.y, 1});
        Steps(s.e, 1);
    }
    Steps(s.e, 30);
    ASSERT_EQ(s.moverProbe.seen.size(), 1u);
    ASSERT_EQ(s.zoneProbe.seen.size(), 1u);
    const Seen& toMover = s.moverProbe.seen[0];
    const Seen& toZone = s.zoneProbe.seen[0];
    EXPECT_EQ(toMover.trigger, trigger);
    EXPECT_EQ(toZone.trigger, trigger);
    EXPECT_EQ(toMover.contact.other, &s.zone);
    EXPECT_EQ(toMover.contact.otherCollider, &s.zoneCollider);
    EXPECT_EQ(toMover.contact.ownCollider, &s.moverCollider);
    EXPECT_EQ(toZone.contact.other, &s.mover);
    EXPECT_EQ(toZone.contact.otherCollider, &s.moverCollider);
    EXPECT_EQ(toZone.contact.ownCollider, &s.zoneCollider);

    leave();
    Steps(s.e, 10);
    enter();
    Steps(s.e, 30);
    EXPECT_EQ(s.moverProbe.seen.size(), 2u);
    EXPECT_EQ(s.zoneProbe.seen.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactBegins,
                         testing::Values(ContactCase{"SolidOnSolid", false, false, 1, {0, 0.8f}, false},
                                         ContactCase{"BodyEntersTriggerZone", true, false, 0, {0, 0}, false},
                                         ContactCase{"TriggerBodyMeetsSolid", false, true, 0, {0, 0}, false},
                                         ContactCase{"TriggerZoneComesToSleepingBody", true, false, 0, {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SwitchCase {
    const char* name;
    std::function<void(Scene&, bool on)> set;
    bool rayHitsWhileOff;  // a ray along the zone's layer
};

class SwitchedOff : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchedOff, GivesNoContactUntilSwitchedBackOn) {
    const SwitchCase& k = GetParam();
    Scene s;
    s.zoneCollider.isTrigger = true;
    s.moverBody.gravityScale = 0;
    s.zone.SetLayer(5);
    s.mover.SetLayer(6);
    // The mover falls asleep where it is; the zone then comes to it, so that
    // nothing but switching back on can wake it.
    Steps(s.e, 40);

    k.set(s, false);
    s.zone.SetPosition({0, 20, 0});
    Steps(s.e, 40);
    EXPECT_TRUE(s.moverProbe.seen.empty());
    EXPECT_TRUE(s.zoneProbe.seen.empty());
    RayHit hit = s.e.physics().Raycast({-10, 20}, {1, 0}, 20, LayerMask::Of(5).With(6));
    EXPECT_EQ(hit.collider == &s.zoneCollider, k.rayHitsWhileOff);

    k.set(s, true);
    Steps(s.e, 30);
    EXPECT_EQ(s.moverProbe.seen.size(), 1u);
    EXPECT_EQ(s.zoneProbe.seen.size(), 1u);
    EXPECT_EQ(s.e.physics().Raycast({-10, 20}, {1, 0}, 20, LayerMask::Of(5)).collider, &s.zoneCollider);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchedOff,
    testing::Values(
        SwitchCase{"ColliderDisabled", [](Scene& s, bool on) { s.zoneCollider.SetEnabled(on); }, false},
        SwitchCase{"BodysColliderDisabled", [](Scene& s, bool on) { s.moverCollider.SetEnabled(on); }, true},
        SwitchCase{"ObjectInactive", [](Scene& s, bool on) { s.zone.SetActive(on); }, false},
        SwitchCase{"BodyDisabled", [](Scene& s, bool on) { s.moverBody.SetEnabled(on); }, true},
        SwitchCase{"LayersKeptApart", [](Scene& s, bool on) { s.e.physics().SetLayersCollide(6, 5, on); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
