// Gun boxes and duck bombs nobody uses, and the camera shake.
#include <gtest/gtest.h>

#include <functional>

#include "enemies/EnemyArena.h"
#include "game/enemies/DuckBombController.h"
#include "game/enemies/GunBoxController.h"

using namespace arena;

namespace {

const Color kGrey{0.5f, 0.5f, 0.5f, 1};

struct Change {
    double time;  // since start-up
    std::string what;
};

// Runs one frame for start-up and takes that moment as zero, then steps frame by frame and records
// each colour change and the removal. A prop still there when `seconds` run out leaves no "gone"
// entry, so the time passed in must exceed the expected lifetime: 25 for a box that goes at 20.
template <class Prop>
std::vector<Change> Lifetime(Arena& a, double seconds) {
    auto& o = a.engine.CreateObject("prop");
    auto* sprite = &o.Add<SpriteRenderer>();
    o.Add<Prop>();
    ObjectRef prop = o.ref();
    a.Frames(1);  // start-up
    const double start = a.engine.Time();
    std::vector<Change> changes;
    Color last = sprite->color;
    while (prop && a.engine.Time() < start + seconds) {
        a.Frames(1);
        double t = a.engine.Time() - start;
        // The reference is tested before the sprite is read, because the raw sprite pointer is no
        // longer valid once the object has been removed.
        if (!prop) {
            changes.push_back({t, "gone"});
        } else if (!(sprite->color == last)) {
            last = sprite->color;
            // Colours are compared exactly, so a partly faded tint is recorded as "other", which
            // no expected list contains.
            changes.push_back({t, last == kGrey ? "grey" : last == Color::White() ? "white" : "other"});
        }
    }
    return changes;
}

// Five blinks of one second each, half grey and half white, then the removal. BlinksFrom(15) gives
// grey at 15, 16 up to 19, white at 15.5 up to 19.5 and gone at 20: eleven entries.
std::vector<Change> BlinksFrom(double quiet) {
    std::vector<Change> out;
    for (int i = 0; i < 5; ++i) {
        out.push_back({quiet + i, "grey"});
        out.push_back({quiet + i + 0.5, "white"});
    }
    out.push_back({quiet + 5, "gone"});
    return out;
}

void ExpectChanges(const std::vector<Change>& actual, const std::vector<Change>& expected) {
    // A differing count leaves this helper at once, which keeps the loop from indexing past the
    // end of `actual`.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].what, expected[i].what) << i;
        EXPECT_NEAR(actual[i].time, expected[i].time, 1e-6) << i << " " << expected[i].what;
    }
}

TEST(Props, AnUntouchedGunBoxBlinksFromFifteenAndIsGoneAtTwenty) {
    Arena a;
    ExpectChanges(Lifetime<game::GunBoxController>(a, 25), BlinksFrom(15));
}

TEST(Props, AnUntouchedDuckBlinksFromFortyFiveAndVanishesAtFiftyWithoutExploding) {
    Arena a;
    a.Camera();
    ExpectChanges(Lifetime<game::DuckBombController>(a, 55), BlinksFrom(45));
    EXPECT_EQ(a.audio().CountOf("explosion"), 0u);
    EXPECT_EQ(a.puffsMade + a.Count("explosion"), 0);
}

// ---- the camera shake ----

struct Sample {
    double time;
    Vec3 position;
    float timeScale;
};

// Every frame at which the camera moved, with the time scale after it.
std::vector<Sample> Watch(Arena& a, SceneObject& camera, double until, const std::function<void(double)>& each = {}) {
    std::vector<Sample> moves;
    Vec3 last = camera.Position();
    while (a.engine.Time() < until) {
        a.Frames(1);
        // The callback runs between the frame and the comparison, so a move or a time scale it
        // sets is part of the same frame's sample.
        if (each) each(a.engine.Time());
        if (!(camera.Position() == last)) {
            last = camera.Position();
            moves.push_back({a.engine.Time(), last, a.engine.TimeScale()});
        }
    }
    return moves;
}

TEST(CameraShakeMoves, FourMovesATenthApartThenTimeAndDepthAreSetBack) {
    Arena a;
    game::CameraShake& shake = a.Camera();
    SceneObject& camera = shake.object();
    camera.SetPosition({3, 2, -10});
    shake.Shake();
    EXPECT_EQ(a.engine.TimeScale(), 0.7f);
    // Shake() makes its first move inside the call, before Watch takes its starting position, so
    // that sample is added by hand at time 0.
    std::vector<Sample> moves = {{0, camera.Position(), a.engine.TimeScale()}};
    for (const Sample& s : Watch(a, camera, 1.0)) moves.push_back(s);

    // Each of the four moves scales the depth by 0.99: -10, -9.9, -9.801, -9.70299, -9.6059601.
    // Sideways the moves are 0.08 down-left, back, up-right and back, so x and y end where they
    // began and the fifth step has just the depth to restore.
    const Vec3 expected[] = {{2.92f, 1.92f, -9.9f},
                             {3, 2, -9.801f},
                             {3.08f, 2.08f, -9.70299f},
                             {3, 2, -9.6059601f},
                             {3, 2, -10}};
    ASSERT_EQ(moves.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(moves[i].position.x, expected[i].x, 1e-4);
        EXPECT_NEAR(moves[i].position.y, expected[i].y, 1e-4);
        EXPECT_NEAR(moves[i].position.z, expected[i].z, 1e-4);
        EXPECT_EQ(moves[i].timeScale, i < 4 ? 0.7f : 1.0f);
        if (i > 0) {
            // Each step waits a tenth of game time, woken at the first frame after.
            double gap = moves[i].time - moves[i - 1].time;
            EXPECT_GE(gap, 0.1 - 1e-9);
            // At time scale 0.7 a frame advances game time by 0.7 * kFrame, so a wait can overrun
            // its tenth by less than that.
            EXPECT_LT(gap, 0.1 + 0.7 * kFrame + 1e-9);
        }
    }
    EXPECT_EQ(moves[4].position.z, -10);
}

TEST(CameraShakeMoves, TwoOverlappingShakesMakeEightMovesAndEachSetsTimeAndDepthBack) {
    Arena a;
    game::CameraShake& shake = a.Camera();
    SceneObject& camera = shake.object();
    shake.Shake();  // its first move happens in the call
    bool second = false, slowed = false;
    std::vector<Sample> moves = Watch(a, camera, 1.2, [&](double t) {
        if (!second && t >= 0.15) {
            shake.Shake();
            second = true;
        }
        // As the player's slow motion would, once the first shake has ended.
        if (!slowed && camera.Position().z == -10) {
            a.engine.SetTimeScale(0.5f);
            slowed = true;
        }
    });

    struct Expected {
        const char* move;
        float x, z, timeScale;
    };
    // Nine samples: eight moves less the one made before Watch began, plus two ends. Both shakes
    // scale the same depth, so it shrinks on across them until the first end puts it back to -10;
    // the second shake's last move then starts from there and gives -9.9. Its end overwrites the
    // 0.5 set in between with 1.
    const Expected expected[] = {
        {"first, back", 0, -9.801f, 0.7f},     {"second, down-left", -0.08f, -9.70299f, 0.7f},
        {"first, up-right", 0, -9.606f, 0.7f}, {"second, back", 0.08f, -9.50990f, 0.7f},
        {"first, back", 0, -9.41480f, 0.7f},   {"second, up-right", 0.08f, -9.32065f, 0.7f},
        {"first ends", 0.08f, -10, 0.5f},      {"second, back", 0, -9.9f, 0.5f},
        {"second ends", 0, -10, 1.0f},
    };
    ASSERT_EQ(moves.size(), std::size(expected));
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(expected[i].move);
        EXPECT_NEAR(moves[i].position.x, expected[i].x, 1e-4);
        // The y is held against the expected x, since the shake shifts both by the same amount and
        // both start at 0.
        EXPECT_NEAR(moves[i].position.y, expected[i].x, 1e-4);
        EXPECT_NEAR(moves[i].position.z, expected[i].z, 1e-4);
        EXPECT_EQ(moves[i].timeScale, expected[i].timeScale);
    }
}

}  // namespace
