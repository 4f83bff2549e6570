// The weapon table as a player meets it: the delay between triggers, the
// bullets each trigger makes, the magazine and the fall back to the pistol;
// the shotgun's pellets and extra push, and the burst's timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/PlayerScene.h"
#include "support/TunedTable.h"
#include "world/ProgressStore.h"

using playertest::PlayerScene;
using world::ProgressStore;

namespace {

// A heavy player stays put under knock-back, so every shot aims the same way.
PlayerScene& ReadyScene(PlayerScene& s) {
    s.body->mass = 1000;
    s.Frames(2);  // the pistol is applied
    return s;
}

// The weapon is changed through the store: the flag asks the controller to read the id again, and
// the frame lets it do so before the test looks at the result.
void GiveWeapon(PlayerScene& s, int id) {
    ProgressStore::WriteInt("WeaponID", id);
    s.controller->changeGun = true;
    s.Frame();
}

// What one trigger did, read straight after its frame. Bullets that a burst adds in later frames
// are not in this count.
struct Trigger {
    double time;
    size_t bullets;     // made in the trigger's frame
    engine::Vec2 push;  // on the player, after that frame
    std::string label;
};

// Holds the stick right until the weapon falls back to the pistol, or for
// `maxTriggers` triggers.
std::vector<Trigger> HoldFire(PlayerScene& s, int maxTriggers, double maxSeconds) {
    // A trigger is recognised by sound 3, which plays once per trigger, and not by new bullets: a
    // burst also makes bullets in frames without a trigger, and pellets come four at a time.
    std::vector<Trigger> out;
    // Aim first, below the trigger's half-way, so the aim point is set.
    s.rightStick->SetValue({0.3f, 0});
    s.Frames(3);
    s.rightStick->SetValue({0.9f, 0});
    double end = s.engine.Time() + maxSeconds;
    while (s.engine.Time() < end && int(out.size()) < maxTriggers) {
        size_t shots = s.Plays(3);
        size_t made = s.bullets.size();
        s.Frame();
        if (s.Plays(3) > shots)
            out.push_back(
                {s.engine.Time(), s.bullets.size() - made, s.body->pendingForce(), s.bulletCountText->text()});
        // The pistol's stored id is 0 all along, so the id alone cannot mark an empty magazine.
        // The weapon must also have had a magazine, have fired, and have its change still waiting.
        // Leaving at that moment keeps the pistol's own shots out of the list.
        if (ProgressStore::ReadInt("WeaponID") == 0 && s.controller->bulletMaxCount != 0 && !out.empty() &&
            s.controller->changeGun)
            break;
    }
    // Without this release the frames a test runs afterwards would go on firing.
    s.rightStick->SetValue({0, 0});
    return out;
}

}  // namespace

TEST(PlayerFiring, EachWeaponHasItsDelayBulletsMagazineAndKnockBack) {
    struct Case {
        int id;
        float delay;
        int magazine;          // triggers before the pistol comes back; 0 for none
        size_t bulletsAtOnce;  // made in the trigger's frame
        size_t bulletsInAll;   // per trigger, the burst's later ones included
        float knockback;
        double delayAfterBurst;
    };
    // The magazine counts triggers, not bullets. Weapon 4 spends one round on four pellets, so 8
    // triggers make 32 bullets. Weapon 7 spends a round on each bullet of its burst, so its 21
    // rounds give 7 triggers of 3.
    const Case cases[] = {
        {1, 0.7f, 7, 1, 1, 500, 0},   {2, 0.8f, 6, 1, 1, 500, 0},   {3, 0.2f, 32, 1, 1, 250, 0},
        {4, 0.8f, 8, 4, 4, 1000, 0},  {5, 0.25f, 30, 1, 1, 500, 0}, {6, 2.0f, 5, 1, 1, 2000, 0},
        {7, 0.5f, 7, 1, 3, 750, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << c.id);
        PlayerScene s;
        ReadyScene(s);
        GiveWeapon(s, c.id);
        EXPECT_EQ(s.controller->fireTimeDelay, c.delay);
        EXPECT_EQ(s.controller->knockbackF, int(c.knockback));
        EXPECT_EQ(s.gunSprite->picture.name, "gun" + std::to_string(c.id));
        const int rounds = c.id == 7 ? 21 : c.magazine;
        EXPECT_EQ(s.bulletCountText->text(), std::to_string(rounds) + " / " + std::to_string(rounds));

        s.RunFor(2.1);  // longer than any delay
        std::vector<Trigger> triggers = HoldFire(s, 100, 60);
        // Gives the last burst time to finish and the pistol time to be applied, both of which are
        // checked below.
        s.RunFor(0.5);

        ASSERT_EQ(int(triggers.size()), c.magazine);
        EXPECT_EQ(s.bullets.size(), triggers.size() * c.bulletsInAll);
        for (size_t i = 0; i < triggers.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(triggers[i].bullets, c.bulletsAtOnce);
            // The stick points right, so the knock-back is the weapon's full force to the left
            // with nothing upward.
            EXPECT_NEAR(triggers[i].push.x, -c.knockback, 1e-2f);
            EXPECT_NEAR(triggers[i].push.y, 0, 1e-2f);
            if (i == 0) continue;
            // A burst's delay starts only when its last bullet has left, 0.1 seconds after the
            // first. Weapon 7 therefore fires about every 0.5 + 0.1 = 0.6 seconds, and taking the
            // 0.1 off lets one check serve all the weapons.
            double gap = triggers[i].time - triggers[i - 1].time - c.delayAfterBurst;
            EXPECT_GT(gap, c.delay - 1e-4);
            // Firing is decided once a frame, so a shot may come up to 1/60 of a second late, but
            // not early.
            EXPECT_LE(gap, c.delay + 1.0 / 60 + 1e-4);
        }
        if (c.id != 7) {
            EXPECT_EQ(triggers[0].label, std::to_string(rounds - 1) + " / " + std::to_string(rounds));
        }
        // Empty: the pistol's values and image, over the old magazine size.
        EXPECT_EQ(ProgressStore::ReadInt("WeaponID"), 0);
        EXPECT_EQ(s.controller->bulletCount, 1);
        EXPECT_EQ(s.controller->bulletMaxCount, rounds);
        EXPECT_EQ(s.controller->fireTimeDelay, 0.5f);
        EXPECT_EQ(s.gunSprite->picture.name, "gun0");
        EXPECT_EQ(s.bulletCountText->text(), "∞ / ∞");
    }
}

TEST(PlayerFiring, ThePistolNeverRunsDry) {
    PlayerScene s;
    ReadyScene(s);
    // Ten triggers at 0.5 seconds need about 5 of the 20 seconds allowed, so the trigger limit
    // ends the run and not the clock.
    std::vector<Trigger> triggers = HoldFire(s, 10, 20);
    ASSERT_EQ(triggers.size(), 10u);
    for (size_t i = 0; i < triggers.size(); ++i) {
        EXPECT_EQ(triggers[i].bullets, 1u);
        EXPECT_EQ(triggers[i].label, "∞ / ∞");
        EXPECT_NEAR(triggers[i].push.x, -500, 1e-2f);
        if (i > 0) {
            EXPECT_NEAR(triggers[i].time - triggers[i - 1].time, 0.5, 1.0 / 60 + 1e-4);
        }
    }
    EXPECT_EQ(ProgressStore::ReadInt("WeaponID"), 0);
}

TEST(PlayerFiring, OnlyAStickPastHalfWayFires) {
    struct Case {
        engine::Vec2 stick;
        bool fires;
    };
    // Each axis is compared on its own, and must go beyond 0.5. The stick at (0.5, 0.5) is about
    // 0.71 long and still does not fire, while (0.1, -0.51) does.
    const Case cases[] = {{{0.5f, 0.5f}, false}, {{0.5f, -0.5f}, false}, {{0.51f, 0}, true},
                          {{-0.51f, 0}, true},   {{0, 0.51f}, true},     {{0.1f, -0.51f}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stick.x << ", " << c.stick.y);
        PlayerScene s;
        ReadyScene(s);
        // Waits out the pistol's delay of 0.5 seconds, so that only the stick decides whether the
        // next frame fires.
        s.RunFor(0.6);
        s.rightStick->SetValue(c.stick);
        s.Frame();
        EXPECT_EQ(s.Plays(3), c.fires ? 1u : 0u);
        EXPECT_EQ(s.bullets.size(), c.fires ? 1u : 0u);
    }
}

TEST(PlayerFiring, BulletsLeaveTheMuzzleTowardTheAimPointAsThePlayers) {
    PlayerScene s;
    ReadyScene(s);
    s.RunFor(0.6);
    // With a limit of one trigger the helper returns right after the firing frame, while the
    // bullet is still at the muzzle and its force is still pending.
    HoldFire(s, 1, 1);
    ASSERT_EQ(s.bullets.size(), 1u);
    engine::SceneObject& b = *s.bullets[0].object;
    EXPECT_EQ(s.controller->playerBullet.get(), &b);
    EXPECT_NEAR(b.Position().x, s.muzzle->Position().x, 1e-5f);
    EXPECT_NEAR(b.Position().y, s.muzzle->Position().y, 1e-5f);
    EXPECT_EQ(b.Rotation(), s.controller->gunRotation);
    EXPECT_EQ(b.Get<engine::RigidBody>()->pendingForce(), (engine::Vec2{2000, 0}));
    EXPECT_TRUE(b.Get<game::BulletController>()->playerControl);
    EXPECT_FALSE(b.Get<game::BulletController>()->explosionBullet);
}

TEST(PlayerFiring, TheShotgunSpreadsPelletsAndPushesOncePerLandingWithExplosiveBullets) {
    PlayerScene s;
    // The bullet kind is stored before the scene's first frame, ahead of the weapon being applied.
    ProgressStore::WriteText("CurrentBullet", "explosionBullet");
    ReadyScene(s);
    GiveWeapon(s, 4);
    s.RunFor(1);

    // Waiting 0.9 seconds clears the shotgun's 0.8 delay. If no shot came the push is zero, which
    // fails the checks on it.
    auto trigger = [&s] {
        s.RunFor(0.9);
        std::vector<Trigger> t = HoldFire(s, 1, 1);
        return t.empty() ? engine::Vec2{} : t[0].push;
    };
    // The first blast adds 2500 to the usual 1000. The next gives only 1000, until touching the
    // floor makes the extra push available once more.
    EXPECT_NEAR(trigger().x, -3500, 1e-2f);
    ASSERT_EQ(s.bullets.size(), 4u);
    struct Range {
        float low, high;
    };
    // The pellets are checked in the order they are made: one upward, one downward, one anywhere
    // between -500 and 500, and one straight. The sideways forces are random whole numbers, so
    // ranges are tested and not values.
    const Range upward[] = {{302, 400}, {-400, -300}, {-500, 500}, {0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        engine::SceneObject& b = *s.bullets[i].object;
        engine::Vec2 f = b.Get<engine::RigidBody>()->pendingForce();
        EXPECT_EQ(f.x, 2000);
        EXPECT_GE(f.y, upward[i].low);
        EXPECT_LE(f.y, upward[i].high);
        EXPECT_EQ(f.y, std::floor(f.y));
        EXPECT_TRUE(b.Get<game::BulletController>()->playerControl);
        EXPECT_TRUE(b.Get<game::BulletController>()->explosionBullet);
    }
    EXPECT_NEAR(trigger().x, -1000, 1e-2f);
    s.Touch(*s.floor);
    EXPECT_NEAR(trigger().x, -3500, 1e-2f);
    EXPECT_NEAR(trigger().x, -1000, 1e-2f);
}

TEST(PlayerFiring, ABurstFiresAt0And005And010Seconds) {
    PlayerScene s;
    ReadyScene(s);
    GiveWeapon(s, 7);
    s.RunFor(1);
    std::vector<Trigger> t = HoldFire(s, 1, 1);
    ASSERT_EQ(t.size(), 1u);
    // Time for the second and third bullets to leave; only the first exists when the helper
    // returns.
    s.RunFor(0.3);
    ASSERT_EQ(s.bullets.size(), 3u);
    EXPECT_NEAR(s.bullets[1].time - s.bullets[0].time, 0.05, 1e-6);
    EXPECT_NEAR(s.bullets[2].time - s.bullets[0].time, 0.10, 1e-6);
    EXPECT_EQ(s.Plays(3), 1u);
    // The burst costs three rounds, 21 - 3 = 18, though it sounds once.
    EXPECT_EQ(s.bulletCountText->text(), "18 / 21");
}

// A designer's changes to a weapon are what the player fires, with no other
// weapon touched.
TEST(PlayerFiring, ATunedWeaponFiresAsTheTableSays) {
    struct Case {
        const char* overlay;
        int id;
        float delay;
        int triggers;  // before the pistol comes back
        size_t bulletsAtOnce;
        size_t bulletsInAll;
        float knockback;
    };
    // Values the overlay leaves out keep their usual setting: the deagle with pellets still has
    // its 0.7 delay and 500 knock-back. Its 2 rounds make 2 x 4 = 8 bullets, while the uzi's burst
    // spends 3 of 9 rounds a trigger, giving 3 triggers.
    const Case cases[] = {
        {R"({"weapons": {"deagle": {"fireDelay": 0.3, "magazine": 3, "knockback": 100}}})", 1, 0.3f, 3, 1, 1, 100},
        {R"({"weapons": {"deagle": {"shot": "pellets", "magazine": 2}}})", 1, 0.7f, 2, 4, 4, 500},
        {R"({"weapons": {"uzi": {"shot": "burst", "burstGap": 0.05, "magazine": 9}}})", 3, 0.2f, 3, 1, 3, 250},
        {R"({"weapons": {"shotgun": {"shot": "single", "explosiveKick": null}}})", 4, 0.8f, 8, 1, 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlay);
        // The table is changed before the scene is built and the weapon given, so both use the
        // tuned values.
        testsupport::InstallTuning(c.overlay);
        PlayerScene s;
        ReadyScene(s);
        GiveWeapon(s, c.id);
        EXPECT_EQ(s.controller->fireTimeDelay, c.delay);
        EXPECT_EQ(s.controller->knockbackF, int(c.knockback));
        s.RunFor(2.1);
        std::vector<Trigger> triggers = HoldFire(s, 100, 60);
        s.RunFor(0.5);
        ASSERT_EQ(int(triggers.size()), c.triggers);
        EXPECT_EQ(s.bullets.size(), triggers.size() * c.bulletsInAll);
        for (const Trigger& t : triggers) EXPECT_EQ(t.bullets, c.bulletsAtOnce);
        EXPECT_EQ(ProgressStore::ReadInt("WeaponID"), 0);
    }
}
