// Where controls sit on screens of different shapes, what they cover, and
// the joystick's unit circle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/ui/Joystick.h"

using namespace engine;

TEST(Controls, AnchorsFollowTheScreenEdgesAndContainsCoversTheDrawnArea) {
    // The expected centre is anchor * halfExtents + position. With anchor -1, half width 640 and
    // position 200, x is -640 + 200 = -440; at half width 960 it is -760.
    struct Case {
        Vec2 anchor, position, halfExtents, centre;
    };
    const Case cases[] = {
        {{0, 0}, {10, -20}, {640, 360}, {10, -20}},
        {{-1, -1}, {200, 180}, {640, 360}, {-440, -180}},
        {{-1, -1}, {200, 180}, {960, 360}, {-760, -180}},  // a wider window: the stick hugs the left edge
        {{1, 1}, {-100, -50}, {640, 480}, {540, 430}},
    };
    for (const Case& c : cases) {
        Engine engine;
        auto& stick = engine.CreateObject("stick").Add<Joystick>();
        stick.anchor = c.anchor;
        stick.object().SetPosition({c.position, 0});
        // Whole numbers of this size are exact in a float, so plain equality is enough.
        EXPECT_EQ(stick.CenterOn(c.halfExtents), c.centre);
    }

    Engine engine;
    SceneObject& panel = engine.CreateObject("panel");
    panel.SetPosition({100, 0, 0});
    auto& control = engine.CreateObject("control", &panel).Add<Joystick>();
    control.size = {200, 60};
    // The parent sits at x 100, so the centre is (100, 50). A size of 200 by 60 then covers x from
    // 0 to 200 and y from 20 to 80, and the points below lie one unit either side of those edges.
    control.object().SetLocalPosition({0, 50, 0});
    Vec2 half{640, 360};
    EXPECT_TRUE(control.Contains({100, 50}, half));
    EXPECT_TRUE(control.Contains({199, 79}, half));
    EXPECT_FALSE(control.Contains({201, 50}, half));
    EXPECT_FALSE(control.Contains({100, 81}, half));
    // Half the width becomes 100 * 2 = 200, so the right edge moves to 300. The sign must not
    // count, or the area would have a negative width and contain nothing.
    panel.SetScale({-2, 1, 1});  // drawn twice as wide, mirrored
    EXPECT_TRUE(control.Contains({299, 50}, half));
    EXPECT_FALSE(control.Contains({301, 50}, half));
}

// Values inside the circle pass unchanged, and longer ones keep their direction: (3, 4) has length
// 5 and becomes (0.6, 0.8).
TEST(Controls, JoystickValuesStayInTheUnitCircle) {
    struct Case {
        Vec2 in, out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0.3f, -0.4f}, {0.3f, -0.4f}},
        {{3, 4}, {0.6f, 0.8f}},
        {{-2, 0}, {-1, 0}},
        {{nan, 1}, {0, 0}},
    };
    Engine engine;
    auto& stick = engine.CreateObject("stick").Add<Joystick>();
    // One stick takes all the values in turn, so the NaN case follows (-1, 0) and shows that both
    // axes return to zero instead of keeping the last value.
    for (const Case& c : cases) {
        stick.SetValue(c.in);
        EXPECT_NEAR(stick.Horizontal(), c.out.x, 1e-6f);
        EXPECT_NEAR(stick.Vertical(), c.out.y, 1e-6f);
    }
}
