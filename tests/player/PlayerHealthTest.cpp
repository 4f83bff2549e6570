// Hits and their tint, coins and explosions, gun boxes and regeneration.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "player/PlayerScene.h"
#include "world/ProgressStore.h"

using playertest::PlayerScene;
using world::ProgressStore;

namespace {
// Expected tints, compared exactly; 0.5 and 1 have exact float values, so no tolerance is needed.
const engine::Color kRed{1, 0.5f, 0.5f, 1};
const engine::Color kGreen{0.5f, 1, 0.5f, 1};
}  // namespace

// PlayerHit is called directly after the start-up frame, so no collision takes part. The tint is
// tested on both sides of its end: still red after 0.2 s, white again by 0.3 s.
TEST(PlayerHealth, AHitTakesHealthOutsideProtectionAndAlwaysFlashesRed) {
    struct Case {
        bool protect;
        int hit;
        int hp;
        size_t sounds;
    };
    // The 500 hit exceeds full health and still takes nothing under protection. The hit of 0 takes
    // nothing either but plays the sound, so the sound depends on protection and not on damage
    // done.
    const Case cases[] = {{false, 10, 90, 1}, {true, 10, 100, 0}, {true, 500, 100, 0}, {false, 0, 100, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.protect << " " << c.hit);
        PlayerScene s({.arena = false});
        s.Frame();
        // Set after the start-up frame, so the case decides the protection whatever start-up left
        // there.
        s.controller->spawnProtect = c.protect;
        s.controller->PlayerHit(c.hit);
        EXPECT_EQ(s.controller->hp, c.hp);
        // The bar's x scale is health over 100, so 90 health gives 0.9.
        EXPECT_FLOAT_EQ(s.hpBar->Scale().x, c.hp * 0.01f);
        EXPECT_EQ(s.Plays(1), c.sounds);
        EXPECT_EQ(s.sprite->color, kRed);
        s.RunFor(0.2);
        EXPECT_EQ(s.sprite->color, kRed);
        s.RunFor(0.1);
        EXPECT_EQ(s.sprite->color, engine::Color::White());
    }
}

// Only the stored balance is set before the first frame, because start-up loads it. The pickup is
// then judged by the controller's own count, with the store expected to stay behind.
TEST(PlayerHealth, CoinsAddTheirLabelAndExplosionsTake25) {
    struct Case {
        const char* tag;
        const char* label;
        int coinsBefore;
        int coinsAfter;
        int hpAfter;
        size_t logLines;
    };
    // The coin total must stop at this limit: max - 2 plus 9 would overflow an int, so the
    // expected total is max itself.
    const int max = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {"Coin", "5", 10, 15, 100, 0},
        {"Coin", "9", 0, 9, 100, 0},
        {"Coin", "9", max - 2, max, 100, 0},
        // A label that is not a whole number adds nothing; the coin still goes.
        {"Coin", "abc", 10, 10, 100, 1},
        {"Coin", "", 10, 10, 100, 1},
        {"Coin", "7x", 10, 10, 100, 1},
        {"Coin", "99999999999", 10, 10, 100, 1},
        {"Explosion", "", 10, 10, 75, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " '" << c.label << "'");
        PlayerScene s({.arena = false});
        ProgressStore::WriteInt("Coin", c.coinsBefore);
        s.Frame();
        engine::SceneObject& other = std::string(c.tag) == "Coin" ? s.Coin(c.label, {50, 50, 0})
                                                                  : s.Prop("Blast", c.tag, {50, 50, 0});
        // Taken before the contact because a coin is destroyed by the following frame. After that
        // `other` would dangle, while the reference simply tests false.
        engine::ObjectRef ref = other.ref();
        // Capture starts after the start-up frame, so only lines logged by the contact are
        // counted.
        engine::Log::Capture log;
        s.Enter(other);
        EXPECT_EQ(s.controller->coin, c.coinsAfter);
        EXPECT_EQ(s.controller->hp, c.hpAfter);
        EXPECT_EQ(log.lines().size(), c.logLines);
        bool isCoin = std::string(c.tag) == "Coin";
        // The pickup sound plays even for a coin whose label is rejected.
        EXPECT_EQ(s.Plays(2), isCoin ? 1u : 0u);
        s.Frame();
        EXPECT_EQ(bool(ref), !isCoin);
        // Coins reach the store only at the death operation.
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), c.coinsBefore);
    }
}

namespace {

// The first bought weapon at or after `start`, wrapping from count - 1 to 1;
// 0 when none is bought.
int FirstBoughtFrom(int start, int count, const std::set<int>& bought) {
    // With start 5, count 8 and only 2 bought, the walk is 5, 6, 7, 1, 2. `start` must lie in 1 to
    // count - 1: from 0 the walk wraps to 1 and never meets its start again, so with nothing
    // bought it would not end.
    int id = start;
    do {
        if (bought.count(id)) return id;
        id = id + 1 == count ? 1 : id + 1;
    } while (id != start);
    return 0;
}

}  // namespace

// The expected weapon is worked out from the rolls the controller leaves in gunHealRandom and
// oldGunRandom, so the test checks the rule without fixing a random sequence. The seed only makes
// the run repeatable.
TEST(PlayerHealth, GunBoxesGiveTheFirstBoughtWeaponFromARandomStartOrHeal) {
    struct Case {
        const char* name;
        int weaponCount;
        std::set<int> bought;
        bool weaponsPossible;
    };
    // In the last case weapon 1 is bought but the count is 0, so a purchase alone must not be
    // enough to give a weapon.
    const Case cases[] = {
        {"no weapon bought", 8, {}, false},
        {"only weapon 3 bought", 8, {3}, true},
        {"weapons 2 and 6 bought", 8, {2, 6}, true},
        {"every weapon bought", 8, {1, 2, 3, 4, 5, 6, 7}, true},
        {"a shop of three", 3, {2}, true},
        // The menu has not run: no slots to search.
        {"weapon count 1", 1, {}, false},
        {"weapon count 0", 0, {1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerScene s({.arena = false, .seed = 11});
        ProgressStore::WriteInt("WeaponCount", c.weaponCount);
        for (int id : c.bought) ProgressStore::WriteInt("Weapon" + std::to_string(id), 1);
        s.Frames(2);

        int weapons = 0, heals = 0;
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE(i);
            // Read before the contact so the healing branch can prove the weapon did not change.
            int held = ProgressStore::ReadInt("WeaponID");
            // Starting at 10 keeps the outcomes apart and below the cap: a weapon adds 25 for 35,
            // a plain heal adds 50 for 60.
            s.controller->hp = 10;
            engine::SceneObject& box = s.Prop("GunBox", "GunBox", {50, 50, 0});
            s.Touch(box);
            EXPECT_TRUE(box.removalPending());
            EXPECT_TRUE(s.controller->whileControl);
            EXPECT_EQ(s.sprite->color, kGreen);
            bool roll3 = s.controller->gunHealRandom == 3;
            EXPECT_GE(s.controller->gunHealRandom, 0);
            EXPECT_LE(s.controller->gunHealRandom, 3);
            // A roll of 3 heals. Rolls 0 to 2 search for a weapon, and heal as well when there is
            // none to give.
            int expected = roll3 || !c.weaponsPossible
                               ? 0
                               : FirstBoughtFrom(s.controller->oldGunRandom, c.weaponCount, c.bought);
            if (expected != 0) {
                ++weapons;
                EXPECT_EQ(s.controller->hp, 35);
                EXPECT_EQ(ProgressStore::ReadInt("WeaponID"), expected);
                EXPECT_TRUE(s.controller->changeGun);
                EXPECT_GE(s.controller->oldGunRandom, 1);
                EXPECT_LT(s.controller->oldGunRandom, c.weaponCount);
            } else {
                ++heals;
                EXPECT_EQ(s.controller->hp, 60);
                EXPECT_EQ(ProgressStore::ReadInt("WeaponID"), held);
            }
            // Lets the box's removal and any weapon change go through before the next contact.
            s.Frames(2);
        }
        // Of 40 boxes about 30 should give weapons and 10 should heal; the bounds are loose enough
        // for ordinary random spread.
        if (c.weaponsPossible) {
            // One box in four heals; three in four give a weapon.
            EXPECT_GE(weapons, 22);
            EXPECT_GE(heals, 4);
        } else {
            EXPECT_EQ(weapons, 0);
        }
    }
}

// Weapon 3 is the only one bought, so a weapon box can only hand back the one already held, and
// the refill is the visible effect.
TEST(PlayerHealth, GunBoxHealingStopsAt100AndTheHeldWeaponIsRefilled) {
    PlayerScene s({.arena = false, .seed = 3});
    ProgressStore::WriteInt("WeaponCount", 8);
    ProgressStore::WriteInt("Weapon3", 1);
    s.Frames(2);
    // The stored id and the changeGun flag together put weapon 3 in hand during the next frame.
    ProgressStore::WriteInt("WeaponID", 3);
    s.controller->changeGun = true;
    s.Frame();
    bool sawWeapon = false, sawHeal = false;
    for (int i = 0; i < 20 && !(sawWeapon && sawHeal); ++i) {
        // Both gains would pass the cap from here, 90 + 25 and 90 + 50, so either must end at 100.
        s.controller->hp = 90;
        s.controller->bulletCount = 5;
        s.Touch(s.Prop("GunBox", "GunBox", {50, 50, 0}));
        EXPECT_EQ(s.controller->hp, 100);
        // The refill is checked after a frame, unlike health, which is checked straight after the
        // contact.
        s.Frame();
        if (s.controller->gunHealRandom == 3) {
            sawHeal = true;
            EXPECT_EQ(s.controller->bulletCount, 5);
        } else {
            sawWeapon = true;
            EXPECT_EQ(s.controller->bulletCount, 32);
            EXPECT_EQ(s.bulletCountText->text(), "32 / 32");
        }
    }
    // Without these two checks the loop could end having tested just one kind of box.
    EXPECT_TRUE(sawWeapon);
    EXPECT_TRUE(sawHeal);
}

// The regen key is written before the first frame, and start-up then begins at 50 health instead
// of 100.
TEST(PlayerHealth, RegenerationAddsAPointPerHalfSecondUpTo100) {
    PlayerScene s({.arena = false});
    ProgressStore::WriteInt("regen", 1);
    s.Frame();
    ASSERT_EQ(s.controller->hp, 50);
    // Ten seconds at half a second per point is 20 points; accumulated step delay may cost the
    // last one, hence 69 or 70.
    s.RunFor(10);
    // Half a second per point, plus up to one physics step before the next.
    EXPECT_GE(s.controller->hp, 50 + 19);
    EXPECT_LE(s.controller->hp, 50 + 20);
    EXPECT_EQ(s.sprite->color, engine::Color::White());

    s.controller->hp = 99;
    s.RunFor(0.6);
    EXPECT_EQ(s.controller->hp, 100);
    // The bar is blanked as a marker. Finding it back at full scale shows it is still rewritten
    // when health is full and no point is added.
    s.hpBar->SetScale({0, 0, 0});
    s.RunFor(3);
    EXPECT_EQ(s.controller->hp, 100);
    EXPECT_EQ(s.hpBar->Scale(), (engine::Vec3{1, 1, 0}));
}
