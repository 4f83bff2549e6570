// Enemy shots: the shot timer and sight, kind B's pellets, kind D's bursts,
// recoil, the bullets' aim and their timed removal.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "enemies/EnemyArena.h"

using namespace arena;

namespace {

std::vector<double> TimesOf(const Recorder& r) {
    std::vector<double> out;
    for (const Shot& s : r.shots) out.push_back(s.time);
    return out;
}

// The size is asserted first so that the loop can't run past the end of the shorter list. A failed
// assertion leaves this helper, not the test that called it.
void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "shot " << i;
}

Vec2 Direction(Vec2 v) {
    return v.Normalized();
}

TEST(EnemyShotTimer, KindCFiresEveryHalfSecondOnlyWhileItSeesThePlayer) {
    struct Case {
        const char* name;
        double wallRemovedAt;  // < 0: no wall
        std::vector<double> shots;
    };
    const Case cases[] = {
        {"in sight from the start", -1, {0.5, 1.0, 1.5}},
        // The timer ran on behind the wall: it fires at the first step that
        // sees the player again.
        {"behind a wall until 1.0", 1.0, {1.02, 1.52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        a.Player({0, 10, 0});
        // Halfway between the enemy and the player, across the line of sight.
        SceneObject* wall = c.wallRemovedAt > 0 ? &a.Wall({0, 5, 0}, {4, 1}) : nullptr;
        a.Enemy<game::EnemieCController>({0, 0, 0});
        Recorder& r = a.Record();
        if (wall) {
            a.RunUntil(c.wallRemovedAt);
            // Two shots, at 0.5 and 1.0, would have been due by now without the wall.
            EXPECT_TRUE(r.shots.empty());
            a.engine.Remove(*wall);
        }
        a.RunUntil(1.6);
        // The delay counts from the shot actually fired, not from when it was due: 1.02 + 0.5 =
        // 1.52.
        ExpectTimes(TimesOf(r), c.shots);
    }
}

TEST(EnemyShot, LeavesTheMuzzleAimedFromTheEnemysCentreAndPushesTheEnemyBack) {
    Arena a;
    a.Player({0, 10, 0});  // straight above: the enemy does not walk
    auto& e = a.Enemy<game::EnemieCController>({0, 0, 0});
    Recorder& r = a.Record(&e.object());
    a.RunUntil(0.5);
    ASSERT_EQ(r.shots.size(), 1u);
    const Shot& shot = r.shots[0];
    // The gun points up, so the muzzle (0.75, 0.25) turns to (-0.25, 0.75).
    EXPECT_NEAR(shot.position.x, -0.25f, 1e-4);
    EXPECT_NEAR(shot.position.y, 0.75f, 1e-4);
    // The muzzle is at x = -0.25, yet the force has no sideways part. The direction comes from the
    // enemy's centre, so the bullet flies parallel to that line.
    EXPECT_NEAR(shot.force.x, 0, 1e-2);
    EXPECT_NEAR(shot.force.y, 2000, 1e-2);
    // A single entry means that nothing but the recoil pushed the enemy.
    ASSERT_EQ(r.pushes.size(), 1u);
    EXPECT_NEAR(r.pushes[0].force.y, -750, 1e-2);
    EXPECT_NEAR(r.pushes[0].time, 0.5, 1e-6);

    ASSERT_TRUE(shot.bullet);
    auto* b = shot.bullet->Get<game::BulletController>();
    EXPECT_FALSE(b->playerControl);
    EXPECT_FALSE(b->explosionBullet);
    EXPECT_EQ(b->playerHit, 5);
    EXPECT_EQ(shot.bullet->Get<TrailRenderer>()->material, kEnemyTrail);
    EXPECT_EQ(e.bulletObj.get(), shot.bullet.get());
}

TEST(EnemyShot, KindBBlastsFourPelletsFromOneMuzzleWithOneRecoil) {
    Arena a;
    a.Player({30, 0, 0}, {1, 40});  // tall enough for every pellet to hit
    auto& e = a.Enemy<game::EnemieControllerB>({0, 0, 0});
    Recorder& r = a.Record(&e.object());
    a.RunUntil(1.8);
    ASSERT_EQ(r.shots.size(), 4u);
    struct Spread {
        int low, high;
    };
    // Limits of the force across the aim, in firing order: one pellet upward, one downward, one
    // either way and one straight. At 500 against 2000 a pellet drifts at most 7.5 units over 30,
    // well inside the player's half height of 20.
    const Spread spreads[4] = {{302, 400}, {-400, -300}, {-500, 500}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Shot& s = r.shots[size_t(i)];
        EXPECT_NEAR(s.time, 1.8, 1e-6);
        EXPECT_EQ(s.position, r.shots[0].position);
        EXPECT_NEAR(s.force.x, 2000, 1e-2);
        EXPECT_GE(s.force.y, spreads[i].low);
        EXPECT_LE(s.force.y, spreads[i].high);
        EXPECT_EQ(s.playerHit, 2);
    }
    // Four separate recoils in one step would have shown up as a larger force.
    ASSERT_EQ(r.pushes.size(), 1u);
    EXPECT_NEAR(r.pushes[0].force.x, -750, 1e-2);

    // Leaves time for the pellets to arrive at 40 units a second, but ends before the next blast
    // at 3.6 and before the one-second puffs are gone.
    a.RunUntil(3.0);
    EXPECT_EQ(a.player().hp, 100 - 4 * 2);
    EXPECT_EQ(a.Count("puff"), 4);
}

TEST(EnemyShot, OnlyTheStraightPelletAndSingleShotsGoAfterSevenSeconds) {
    Arena a;
    a.enemyBulletMass = 1e7f;  // the bullets stay where they were made
    a.Player({0, 10, 0});
    a.Enemy<game::EnemieControllerB>({-20, 0, 0});
    a.Enemy<game::EnemieCController>({20, 0, 0});
    Recorder& r = a.Record();
    a.RunUntil(1.8);
    ASSERT_EQ(r.shots.size(), 3u + 4u);  // C at 0.5, 1.0, 1.5; B's blast at 1.8
    std::vector<ObjectRef> pellets;
    for (const Shot& s : r.shots)
        if (std::fabs(s.time - 1.8) < 1e-6) pellets.push_back(s.bullet);
    ASSERT_EQ(pellets.size(), 4u);
    // Made at 0.5, so its seven seconds end at 7.5; the blast at 1.8 gives 8.8 in the same way.
    ObjectRef firstC = r.shots[0].bullet;

    a.RunUntil(7.5 - kFrame);
    EXPECT_TRUE(firstC);
    a.Frames(1);
    EXPECT_FALSE(firstC);
    a.RunUntil(8.8 - kFrame);
    for (auto& p : pellets) EXPECT_TRUE(p);
    a.Frames(1);
    // The log keeps firing order, so index 3 is the straight pellet and the three spread ones
    // remain.
    EXPECT_TRUE(pellets[0] && pellets[1] && pellets[2]);
    EXPECT_FALSE(pellets[3]);
}

TEST(EnemyShot, KindDFiresBurstsOfThreeWithARecoilEach) {
    Arena a;
    a.Player({40, 0, 0});
    auto& e = a.Enemy<game::EnemieDController>({0, 0, 0});
    Recorder& r = a.Record(&e.object());
    a.RunUntil(3.0);
    // Shots within a burst are 0.2 s apart, and the next burst starts a full second after the last
    // shot: 1.4 + 1.0 = 2.4.
    ExpectTimes(TimesOf(r), {1.0, 1.2, 1.4, 2.4, 2.6, 2.8});
    int recoils = 0;
    // The time limit keeps the second burst out, and the match on -750 ignores a push of any other
    // size.
    for (const Push& p : r.pushes)
        if (p.time < 2.0 && std::fabs(p.force.x + 750) < 1e-2) ++recoils;
    EXPECT_EQ(recoils, 3);
    for (const Shot& s : r.shots) EXPECT_EQ(s.playerHit, 2);
}

TEST(EnemyShot, KindDFollowUpsAimWhereTheRayLastWentEvenAtAWall) {
    Arena a;
    a.Player({30, 0, 0});
    auto& e = a.Enemy<game::EnemieDController>({0, 0, 0});
    Recorder& r = a.Record();
    a.RunUntil(1.0);
    ASSERT_EQ(r.shots.size(), 1u);
    EXPECT_NEAR(Direction(r.shots[0].force).x, 1, 1e-5);

    // The player slips up behind a wall before the follow-ups.
    a.player().object().SetPosition({30, 30, 0});
    // Lies just below the player's new place, so the ray from the enemy ends at the wall.
    a.Wall({30, 25, 0}, {10, 2});
    a.RunUntil(1.2);
    ASSERT_EQ(r.shots.size(), 2u);
    ASSERT_TRUE(e.raycast);
    EXPECT_TRUE(e.raycast.object->CompareTag("Enviroment"));
    Vec2 aim = Direction(e.raycast.point - e.object().Position().xy());
    Vec2 flown = Direction(r.shots[1].force);
    EXPECT_NEAR(flown.x, aim.x, 1e-4);
    EXPECT_NEAR(flown.y, aim.y, 1e-4);
    // The first shot flew level, so a clearly upward one shows that the aim was taken anew and not
    // kept from the burst's start.
    EXPECT_GT(flown.y, 0.5f);

    a.RunUntil(1.4);
    EXPECT_EQ(r.shots.size(), 3u);
    a.RunUntil(3.0);
    EXPECT_EQ(r.shots.size(), 3u);  // no new burst without sight
}

TEST(EnemyShot, ABulletThatReachesThePlayerDealsItsWeaponsDamage) {
    const std::map<std::string, int> damage = {{"glock", 2},
                                               {"deagle", 5},
                                               {"revolver", 5},
                                               {"uzi", 2},
                                               {"sniper", 25}};
    std::set<std::string> checked;
    // The seed decides which gun is drawn, so seeds are tried until each gun has come up. The
    // limit ends the search if one never does, and the last check then fails.
    for (uint64_t seed = 1; checked.size() < damage.size() && seed < 100; ++seed) {
        Arena a(seed);
        a.Player({20, 0, 0});
        auto& e = a.Enemy<game::EnemieController>({0, 0, 0});
        Recorder& r = a.Record();
        a.Frames(1);
        if (!checked.insert(e.gunS).second) continue;
        SCOPED_TRACE(e.gunS);
        // At 40 units a second the bullet needs 0.5 s for the 20 units. The extra 0.6 covers that
        // and is still shorter than the quickest delay, 0.7, so no second shot is fired.
        a.RunUntil(e.shootTimeDelay + 0.6);
        ASSERT_EQ(r.shots.size(), 1u);
        EXPECT_FALSE(r.shots[0].bullet);
        EXPECT_EQ(a.player().hp, 100 - damage.at(e.gunS));
        EXPECT_EQ(a.Count("puff"), 1);
        EXPECT_EQ(a.Count("explosion"), 0);
    }
    EXPECT_EQ(checked.size(), damage.size());
}

}  // namespace
