// Ray casts: the nearest collider on the masked layers, shapes that follow
// their object's scale and their own size, and (0, 0) when nothing is met.
#include <gtest/gtest.h>

#include "physics/Probe.h"

using namespace engine;
using physics_test::Place;
using physics_test::Steps;

namespace {

// One cast and the result it must give. The point is compared on a miss too, so miss cases carry
// (0, 0) there.
struct RayCase {
    const char* name;
    Vec2 origin, direction;
    float length;
    LayerMask mask;
    const char* expected;  // name of the object met, or null for a miss
    Vec2 point;
};

class RayHitsNearest : public testing::TestWithParam<RayCase> {};

// Unit boxes on the x axis at 2, 4 and 6 (layers 1, 2, 3) and a trigger at 1
// (layer 4), made farthest first so that Box2D's order is not distance order.
TEST_P(RayHitsNearest, OnTheMaskedLayers) {
    const RayCase& k = GetParam();
    Engine e;
    struct Spot {
        const char* name;
        float x;
        int layer;
        bool trigger;
    };
    for (Spot s : {Spot{"far", 6, 3, false}, Spot{"middle", 4, 2, false}, Spot{"near", 2, 1, false},
                   Spot{"trigger", 1, 4, true}}) {
        SceneObject& o = Place(e, s.name, {s.x, 0});
        o.SetLayer(s.layer);
        auto& box = o.Add<BoxCollider>();
        // Size is the full width: the box at 2 spans 1.75 to 2.25, so each expected point lies
        // 0.25 from a centre, on the side the ray comes from.
        box.size = {0.5f, 0.5f};
        box.isTrigger = s.trigger;
    }
    Steps(e, 1);

    RayHit hit = e.physics().Raycast(k.origin, k.direction, k.length, k.mask);
    // A miss must be false as a whole and also name no object, so callers may test either.
    if (!k.expected) {
        EXPECT_FALSE(hit);
        EXPECT_EQ(hit.object, nullptr);
    } else {
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.object->name(), k.expected);
        EXPECT_EQ(&hit.collider->object(), hit.object);
        // Distance is in world units from the origin, not a fraction of the direction vector. With
        // direction (40, 0) the middle box is met at 3.75, and 3.75 is the distance wanted.
        EXPECT_NEAR(hit.distance, (hit.point - k.origin).Length(), 1e-4f);
    }
    // Runs for misses as well. PassesAbove starts at (0, 1) and still expects (0, 0), so a miss
    // gives neither the ray's origin nor its end.
    EXPECT_NEAR(hit.point.x, k.point.x, 1e-4f);
    EXPECT_NEAR(hit.point.y, k.point.y, 1e-4f);
}

// Bit n of a mask stands for layer n: 0b1110 leaves out the trigger's layer 4, and 0b1100 also
// drops layer 1, which makes "middle" the nearest. TooShort ends at 0.5, before the trigger's face
// at 0.75. PassesAbove runs at y = 1, over box tops at 0.25.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayHitsNearest,
    testing::Values(RayCase{"AllLayersMeetTheTrigger", {0, 0}, {1, 0}, 100, LayerMask::All(), "trigger", {0.75f, 0}},
                    RayCase{"SolidsOnly", {0, 0}, {1, 0}, 100, {0b1110}, "near", {1.75f, 0}},
                    RayCase{"FarLayerOnly", {0, 0}, {1, 0}, 100, LayerMask::Of(3), "far", {5.75f, 0}},
                    RayCase{"DirectionLengthIgnored", {0, 0}, {40, 0}, 100, {0b1100}, "middle", {3.75f, 0}},
                    RayCase{"FromTheOtherSide", {10, 0}, {-1, 0}, 100, LayerMask::All(), "far", {6.25f, 0}},
                    RayCase{"TooShort", {0, 0}, {1, 0}, 0.5f, LayerMask::All(), nullptr, {0, 0}},
                    RayCase{"NoLayer", {0, 0}, {1, 0}, 100, {0}, nullptr, {0, 0}},
                    RayCase{"ZeroDirection", {0, 0}, {0, 0}, 100, LayerMask::All(), nullptr, {0, 0}},
                    RayCase{"PassesAbove", {0, 1}, {1, 0}, 100, LayerMask::All(), nullptr, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The scale and size are applied only after a physics step has already seen the shape at its
// defaults. The offset is there from the start.
struct ScaleCase {
    const char* name;
    bool circle;
    Vec3 scale;
    Vec2 offset;
    float sizeAfter;  // box size or circle radius set by code after the first step
    float hitX;       // a ray along +x from the origin toward the shape at x = 5
};

class ShapeFollowsScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(ShapeFollowsScale, WhenScaleOrSizeChangeAfterTheFirstStep) {
    const ScaleCase& k = GetParam();
    Engine e;
    SceneObject& o = Place(e, "shape", {5, 0});
    // Both branches are cast to Collider because the two sides of a conditional need a common
    // type. The concrete type is recovered below to set the right size field.
    Collider& c = k.circle ? static_cast<Collider&>(o.Add<CircleCollider>())
                           : static_cast<Collider&>(o.Add<BoxCollider>());
    c.offset = k.offset;
    Steps(e, 1);
    o.SetScale(k.scale);
    if (auto* box = dynamic_cast<BoxCollider*>(&c))
        box->size = {k.sizeAfter, k.sizeAfter};
    else
        static_cast<CircleCollider&>(c).radius = k.sizeAfter;
    // No step runs between the change and this cast, so the cast itself has to take up the new
    // scale and size.
    RayHit hit = e.physics().Raycast({0, 0}, {1, 0}, 100, LayerMask::All());
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.x, k.hitX, 1e-4f);
}

// The expected x is the scaled centre minus the scaled half width. OffsetScaled: 5 + 1 * 2 = 7,
// less 1, gives 6. OffsetMirrored: the negative scale flips the offset, 5 - 2 = 3, less 1, gives
// 2. A circle uses the larger absolute scale: 0.5 * 3 = 1.5, so the hit is at 3.5.
INSTANTIATE_TEST_SUITE_P(Cases, ShapeFollowsScale,
                         testing::Values(ScaleCase{"Unscaled", false, {1, 1, 1}, {0, 0}, 1, 4.5f},
                                         ScaleCase{"Wider", false, {2, 1, 1}, {0, 0}, 1, 4.0f},
                                         ScaleCase{"WiderMirrored", false, {-2, 1, 0}, {0, 0}, 1, 4.0f},
                                         ScaleCase{"OffsetScaled", false, {2, 1, 1}, {1, 0}, 1, 6.0f},
                                         ScaleCase{"OffsetMirrored", false, {-2, 1, 1}, {1, 0}, 1, 2.0f},
                                         ScaleCase{"BoxResizedByCode", false, {1, 1, 1}, {0, 0}, 3, 3.5f},
                                         ScaleCase{"CircleTakesTheLargerScale", true, {1, -3, 1}, {0, 0}, 0.5f, 3.5f},
                                         ScaleCase{"CircleResizedByCode", true, {1, 1, 1}, {0, 0}, 2, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
