// Running, the jump states with and without the double jump, and what a
// contact does to the body and to the jump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "player/PlayerScene.h"
#include "world/ProgressStore.h"

using playertest::PlayerScene;
using world::ProgressStore;

// Speed is 4 rather than the scene's default 5, so the distance shows that the controller's field
// is used. horizontalV holds the stick's x value, 1, and not the velocity.
TEST(PlayerMovement, AFullStickRunsSpeedUnitsPerSecondOfGameTime) {
    PlayerScene s({.arena = false, .speed = 4});
    s.Frame();
    s.leftStick->SetValue({1, 0});
    float x0 = s.player->Position().x;
    s.RunFor(1.0);
    EXPECT_NEAR(s.player->Position().x - x0, 4.0f, 1e-4f);
    EXPECT_EQ(s.controller->horizontalV, 1.0f);
}

namespace {

// Land is a bare contact that runs no frame; the others set the stick and then run frames.
enum class Op { Land, Up, Release, UpAtHalf };
// `frames` counts sixtieths of a second and is ignored by Land.
struct Step {
    Op op;
    int frames = 1;
};

// One scripted run with its expected results. The last three flags are the controller's state
// after the final step, not at the moment of a jump.
struct JumpCase {
    const char* name;
    int doubleJump;
    std::vector<Step> steps;
    size_t jumps;
    size_t firstJumpLogs;   // "mewhaba"
    size_t secondJumpLogs;  // "ASDAS"
    bool jumpControl, doubleJumpFlag, jumpJoy;
};

// The stick keeps its value until a later step changes it. Land leaves it alone, which is how the
// case of holding up through a landing works.
void Play(PlayerScene& s, engine::SceneObject& ground, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        switch (step.op) {
            case Op::Land: s.Touch(ground); break;
            case Op::Up:
                s.leftStick->SetValue({0, 1});
                s.Frames(step.frames);
                break;
            case Op::UpAtHalf:
                s.leftStick->SetValue({0, 0.5f});
                s.Frames(step.frames);
                break;
            case Op::Release:
                s.leftStick->SetValue({0, 0});
                s.Frames(step.frames);
                break;
        }
    }
}

}  // namespace

// Jumps need a landing first and a stick above 0.5. In double jump mode the first jump leaves
// jumpControl set and raises jumpJoy, and a second is allowed once more than 0.7 s have passed.
TEST(PlayerMovement, JumpStatesFollowLandingsAndTheStick) {
    // Times come from frame counts at 60 per second. Up for 1 frame and Release for 29 put the
    // next push 30 frames after the first jump, 0.5 s, too early; Release for 42 makes it 43
    // frames, about 0.717 s, late enough. Holding up for 42 frames leaves only 41 after the jump,
    // about 0.683 s, while 45 leaves 44, about 0.733 s.
    const JumpCase cases[] = {
        {"no jump before the first landing", 0, {{Op::Up, 30}}, 0, 0, 0, false, true, false},
        {"a stick at exactly 0.5 does not jump", 0, {{Op::Land}, {Op::UpAtHalf, 5}}, 0, 0, 0, true, true, false},
        {"single jump, one per landing", 0, {{Op::Land}, {Op::Up, 60}}, 1, 0, 0, false, true, false},
        {"holding up jumps again at every landing",
         0,
         {{Op::Land}, {Op::Up, 5}, {Op::Land}, {Op::Up, 5}},
         2,
         0,
         0,
         false,
         true,
         false},
        {"first jump of a double jump", 1, {{Op::Land}, {Op::Up}}, 1, 1, 0, true, false, true},
        {"second push at 0.5 s does nothing",
         1,
         {{Op::Land}, {Op::Up}, {Op::Release, 29}, {Op::Up}},
         1,
         1,
         0,
         true,
         false,
         true},
        {"second push at 0.71 s jumps, then nothing until a landing",
         1,
         {{Op::Land}, {Op::Up}, {Op::Release, 42}, {Op::Up}, {Op::Up, 60}},
         2,
         1,
         1,
         false,
         true,
         false},
        {"holding up makes the second jump by itself after 0.7 s",
         1,
         {{Op::Land}, {Op::Up, 42}},
         1,
         1,
         0,
         true,
         false,
         true},
        {"held past 0.7 s", 1, {{Op::Land}, {Op::Up, 45}}, 2, 1, 1, false, true, false},
        {"a landing between the jumps makes the next a first jump",
         1,
         {{Op::Land}, {Op::Up}, {Op::Release, 5}, {Op::Land}, {Op::Up}},
         2,
         2,
         0,
         true,
         false,
         true},
        {"a stored value other than 0 or 1 never jumps", 2, {{Op::Land}, {Op::Up, 60}}, 0, 0, 0, true, true, false},
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerScene s({.arena = false});
        engine::SceneObject& ground = s.Prop("Ground", "Enviroment", {50, 50, 0});
        // Written before the first frame, since start-up runs there.
        ProgressStore::WriteInt("doubleJump", c.doubleJump);
        s.Frame();
        engine::Log::Capture log;
        Play(s, ground, c.steps);
        // A jump is counted in three independent places, the animator trigger, sound slot 0 and
        // the puff template, and all must agree.
        EXPECT_EQ(s.Jumps(), c.jumps);
        EXPECT_EQ(s.Plays(0), c.jumps);
        EXPECT_EQ(size_t(s.jumpPuffs), c.jumps);
        EXPECT_EQ(log.Count("mewhaba"), c.firstJumpLogs);
        EXPECT_EQ(log.Count("ASDAS"), c.secondJumpLogs);
        EXPECT_EQ(s.controller->jumpControl, c.jumpControl);
        EXPECT_EQ(s.controller->doubleJump, c.doubleJumpFlag);
        EXPECT_EQ(s.controller->jumpJoy, c.jumpJoy);
    }
}

// The stick stays up for the whole test, but with no second landing there is only one puff to
// follow.
TEST(PlayerMovement, AJumpPushesUpAndLeavesAPuffForOneSecond) {
    PlayerScene s({.arena = false});
    engine::SceneObject& ground = s.Prop("Ground", "Enviroment", {50, 50, 0});
    s.Frame();
    s.Touch(ground);
    s.leftStick->SetValue({0, 1});
    s.Frame();
    EXPECT_EQ(s.body->pendingForce(), (engine::Vec2{0, 4000}));
    ASSERT_NE(s.engine.FindWithTag("Player"), nullptr);
    // Counts puffs that exist now, unlike jumpPuffs, which counts creations and never goes down.
    auto puffs = [&s] {
        int n = 0;
        for (auto* o : s.engine.AllObjects()) n += o->name() == "JumpPuff";
        return n;
    };
    EXPECT_EQ(puffs(), 1);
    // The checks at 0.9 s and 1.1 s enclose the one-second lifetime without depending on the exact
    // frame of removal.
    s.RunFor(0.9);
    EXPECT_EQ(puffs(), 1);
    s.RunFor(0.2);
    EXPECT_EQ(puffs(), 0);
}

// Two separate rules: the bounce depends on downward velocity alone, arming on the tag alone.
TEST(PlayerMovement, FallingOntoAnythingBouncesButOnlyTaggedObjectsArmTheJump) {
    struct Case {
        const char* tag;
        float verticalVelocity;
        bool bounce;
        bool arms;
    };
    // Rising at 2 onto "Enviroment" arms without a bounce, while falling onto "EnemieJump" bounces
    // without arming. Zero velocity does not count as falling.
    const Case cases[] = {
        {"Enviroment", -3, true, true}, {"GunBox", -3, true, true},  {"Enemie", -3, true, true},
        {"EnemieB", -3, true, true},    {"EnemieC", -3, true, true}, {"EnemieD", -3, true, true},
        {"Duck", -3, true, true},       {"", -3, true, false},       {"EnemieJump", -3, true, false},
        {"Enviroment", 2, false, true}, {"", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.tag << "' at " << c.verticalVelocity);
        PlayerScene s({.arena = false});
        engine::SceneObject& other = s.Prop("Other", c.tag, {50, 50, 0});
        // Gives the GunBox case weapon slots to search when its contact is handled.
        ProgressStore::WriteInt("WeaponCount", 8);
        s.Frame();
        // All four flags start opposite to their armed values, so arming must change each one and
        // a contact that does not arm must leave them all.
        s.controller->jumpControl = false;
        s.controller->forceControl = false;
        s.controller->doubleJump = false;
        s.controller->jumpJoy = true;
        // No frame runs between this and the contact, so the controller sees exactly this
        // velocity.
        s.body->SetVelocity({0, c.verticalVelocity});
        s.Touch(other);
        EXPECT_EQ(s.body->pendingForce(), (engine::Vec2{0, c.bounce ? 1000.0f : 0.0f}));
        EXPECT_EQ(s.controller->jumpControl, c.arms);
        EXPECT_EQ(s.controller->forceControl, c.arms);
        EXPECT_EQ(s.controller->doubleJump, c.arms);
        EXPECT_EQ(s.controller->jumpJoy, !c.arms);
    }
}

// Uses the arena, so the contact comes from the physics engine and not from Touch.
TEST(PlayerMovement, LandingOnTheFloorThroughPhysicsArmsAJump) {
    PlayerScene s;
    s.player->SetPosition({0, 3, 0});
    s.RunFor(1.5);
    // The floor's top is at y 0, so the player's centre rests at 0.5; 1.5 s covers the fall from 3
    // and the landing bounce.
    ASSERT_NEAR(s.player->Position().y, 0.5f, 0.05f);
    EXPECT_TRUE(s.controller->jumpControl);

    s.leftStick->SetValue({0, 1});
    s.Frame();
    // Released after one frame, or the next landing would start another jump and the final rest
    // check would fail.
    s.leftStick->SetValue({0, 0});
    EXPECT_EQ(s.Jumps(), 1u);
    EXPECT_FALSE(s.controller->jumpControl);
    s.RunFor(0.3);
    EXPECT_GT(s.player->Position().y, 1.0f);
    s.RunFor(3);
    EXPECT_NEAR(s.player->Position().y, 0.5f, 0.05f);
    EXPECT_TRUE(s.controller->jumpControl);
}
