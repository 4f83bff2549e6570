// Bullets: the damage tables, what a touch does by the tag touched, explosive
// bullets, piercing and weapons changed in flight.
#include <gtest/gtest.h>

#include "enemies/EnemyArena.h"

using namespace arena;
using world::ProgressStore;

namespace {

// The bullet and the thing it touches stand at different points so that an explosion's position
// tells whose place it took: an explosive bullet at a wall goes off at kBulletAt, a duck at
// kTouchedAt.
const Vec3 kBulletAt{1, 1, 0};
const Vec3 kTouchedAt{3, 2, 0};

// Tries the four enemy components in turn and returns 0 for an object that has none of them. The
// difference before and after a touch is then 0 for walls, ducks and the player, whose own hp is
// checked apart.
int HpOf(SceneObject& o) {
    if (auto* k = o.Get<game::EnemieController>()) return k->hp;
    if (auto* k = o.Get<game::EnemieControllerB>()) return k->hp;
    if (auto* k = o.Get<game::EnemieCController>()) return k->hp;
    if (auto* k = o.Get<game::EnemieDController>()) return k->hp;
    return 0;
}

// Makes the object for a tag at kTouchedAt. The player is the exception: it is the one the arena
// already holds, so call Arena::Player() before asking for "Player".
SceneObject& Touched(Arena& a, const std::string& tag) {
    if (tag == "Player") return a.player().object();
    if (tag == "Enviroment") return a.Wall(kTouchedAt, {1, 1});
    if (tag == "Enemie") return a.Enemy<game::EnemieController>(kTouchedAt).object();
    if (tag == "EnemieB") return a.Enemy<game::EnemieControllerB>(kTouchedAt).object();
    if (tag == "EnemieC") return a.Enemy<game::EnemieCController>(kTouchedAt).object();
    if (tag == "EnemieD") return a.Enemy<game::EnemieDController>(kTouchedAt).object();
    // The remaining tags, such as Duck, Coin or GunBox, get a bare object with a tag and a
    // collider, so what happens to it can only come from the bullet's handling of the tag.
    auto& o = a.engine.CreateObject(tag);
    o.SetTag(tag);
    o.SetPosition(kTouchedAt);
    o.Add<BoxCollider>();
    return o;
}

// Each case builds its own arena and hands the touch straight to TriggerContact, so neither flight
// nor physics decides whether or when it happens.
TEST(BulletTouch, WhatATouchDoesByTheTagTouched) {
    struct Case {
        const char* name;
        const char* tag;
        bool fromPlayer;
        bool explosive;
        // Goes into the store as WeaponID and sets the damage of a player's bullet. An enemy's
        // bullet is armed by name instead, here with "deagle", which costs the player 5.
        int weapon;
        bool bulletRemoved;
        int puffs;
        std::vector<Vec3> explosions;
        int enemyDamage;
        int playerDamage;
        bool touchedRemoved;
    };
    // Weapon 1 deals 15, which is enough to remove kind A but not B, C or D. Weapon 6 deals 55,
    // which removes kind D while the bullet itself stays and still leaves a puff.
    const Case cases[] = {
        {"wall, player bullet", "Enviroment", true, false, 0, true, 1, {}, 0, 0, false},
        {"wall, enemy bullet", "Enviroment", false, false, 0, true, 1, {}, 0, 0, false},
        {"wall, explosive bullet", "Enviroment", true, true, 0, true, 1, {kBulletAt}, 0, 0, false},
        {"player, enemy bullet", "Player", false, false, 0, true, 1, {}, 0, 5, false},
        {"player, own explosive bullet", "Player", true, true, 0, false, 0, {}, 0, 0, false},
        {"kind A", "Enemie", true, false, 1, true, 1, {}, 15, 0, true},
        {"kind B", "EnemieB", true, false, 1, true, 1, {}, 15, 0, false},
        {"kind C", "EnemieC", true, false, 1, true, 1, {}, 15, 0, false},
        {"kind D", "EnemieD", true, false, 1, true, 1, {}, 15, 0, false},
        {"kind D, sniper flies on", "EnemieD", true, false, 6, false, 1, {}, 55, 0, true},
        {"kind B, explosive bullet", "EnemieB", true, true, 0, true, 1, {kBulletAt}, 10, 0, false},
        {"kind C, enemy bullet", "EnemieC", false, false, 0, false, 0, {}, 0, 0, false},
        {"duck, enemy bullet", "Duck", false, false, 0, false, 0, {kTouchedAt}, 0, 0, true},
        {"duck, player bullet", "Duck", true, false, 0, false, 0, {kTouchedAt}, 0, 0, true},
        {"duck, explosive bullet", "Duck", true, true, 0, false, 0, {kTouchedAt}, 0, 0, true},
        {"coin", "Coin", true, true, 0, false, 0, {}, 0, 0, false},
        {"gun box", "GunBox", false, false, 0, false, 0, {}, 0, 0, false},
        {"jump zone", "EnemieJump", true, false, 0, false, 0, {}, 0, 0, false},
        {"explosion", "Explosion", true, true, 0, false, 0, {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        game::CameraShake& shake = a.Camera();
        game::PlayerController& player = a.Player({0, 50, 0});
        SceneObject& touched = Touched(a, c.tag);
        // The weapon is stored before the frame below, because the bullet takes its damage from
        // the store in its frame update.
        ProgressStore::WriteInt("WeaponID", c.weapon);
        game::BulletController& b = a.Bullet(c.fromPlayer, kBulletAt, c.explosive);
        if (!c.fromPlayer) b.EnemieGun("deagle");
        a.Frames(1);
        int hpBefore = HpOf(touched);

        b.TriggerContact(TouchOf(touched));

        // Removal is only pending until a frame runs, so the touched object can still be read for
        // its hp below even when the touch has killed it.
        EXPECT_EQ(b.object().removalPending(), c.bulletRemoved);
        EXPECT_EQ(a.Count("puff"), c.puffs);
        std::vector<Vec3> explosions;
        for (SceneObject* e : a.Named("explosion")) explosions.push_back(e->Position());
        EXPECT_EQ(explosions, c.explosions);
        EXPECT_EQ(a.audio().CountOf("explosion"), c.explosions.size());
        // The camera rests at z -10 and a shake moves it off that value at once, so this asks for
        // a shake exactly when something exploded.
        EXPECT_EQ(shake.object().Position().z != -10, !c.explosions.empty());
        EXPECT_EQ(hpBefore - HpOf(touched), c.enemyDamage);
        EXPECT_EQ(100 - player.hp, c.playerDamage);
        EXPECT_EQ(touched.removalPending(), c.touchedRemoved);
    }
}

// A new bullet is used for each name, so a result of 0 means the name was not recognised and the
// starting value stayed. Names are case-sensitive: "glock" gives 2, "Glock" 0.
TEST(BulletDamage, ToThePlayerByTheEnemysWeapon) {
    const std::pair<const char*, int> cases[] = {{"glock", 2},   {"deagle", 5}, {"revolver", 5}, {"uzi", 2},
                                                 {"shotgun", 2}, {"ak47", 5},   {"sniper", 25},  {"burst", 2},
                                                 {"Glock", 0},   {"", 0}};
    for (auto [gunS, damage] : cases) {
        Arena a;
        game::BulletController& b = a.Bullet(false, {});
        b.EnemieGun(gunS);
        EXPECT_EQ(b.playerHit, damage) << gunS;
    }
    // On a new bullet, resetting to 0 and changing nothing look the same. Arming with "sniper"
    // first tells them apart: 25 has to survive the unknown name.
    Arena a;
    game::BulletController& b = a.Bullet(false, {});
    b.EnemieGun("sniper");
    b.EnemieGun("laser");
    EXPECT_EQ(b.playerHit, 25);  // an unknown weapon leaves the damage as it was
}

// Until its first frame update a bullet's enemieHit is 0. Ids outside the table, such as -1 or
// 1000, give the same 10 as weapon 0.
TEST(BulletDamage, ToAnEnemyByTheWeaponHeldAtTheLatestFrameUpdate) {
    const std::pair<int, int> cases[] = {{0, 10}, {1, 15}, {2, 15}, {3, 10},  {4, 10},   {5, 15},
                                         {6, 55}, {7, 10}, {8, 10}, {-1, 10}, {1000, 10}};
    for (auto [weapon, damage] : cases) {
        Arena a;
        ProgressStore::WriteInt("WeaponID", weapon);
        game::BulletController& b = a.Bullet(true, {});
        EXPECT_EQ(b.enemieHit, 0);
        a.Frames(1);
        EXPECT_EQ(b.enemieHit, damage) << "weapon " << weapon;
    }
}

// Fired at point-blank range, a bullet touches the enemy in the physics step
// that follows its creation, before any frame update of its own: it deals
// the damage of the weapon held all the same.
TEST(BulletDamage, ABulletTouchingBeforeItsFirstFrameUpdateDealsItsWeaponsDamage) {
    const std::pair<int, int> cases[] = {{0, 10}, {1, 15}, {5, 15}, {6, 55}, {7, 10}, {-1, 10}};
    for (auto [weapon, damage] : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << weapon);
        Arena a;
        a.Player({0, 50, 0});
        auto& e = a.Enemy<game::EnemieDController>({0, 0, 0});
        // More hp than any weapon here takes, so the enemy survives and the loss can be read
        // exactly.
        e.hp = 1000;
        a.Frames(1);
        ProgressStore::WriteInt("WeaponID", weapon);
        // Placed overlapping the enemy so that the next frame's physics finds the touch. It is
        // held by ObjectRef because the bullet may be gone after that frame, when a plain
        // reference would dangle.
        ObjectRef bullet = a.Bullet(true, {0.2f, 0, 0}).object().ref();
        a.Frames(1);
        EXPECT_EQ(e.hp, 1000 - damage);
        EXPECT_EQ(e.object().Get<SpriteRenderer>()->color, kHitTint);
        EXPECT_EQ(!bullet, weapon != 6) << "removed unless it pierces";
    }
}

TEST(BulletDamage, AWeaponChangedInFlightChangesDamageAndPiercing) {
    struct Case {
        int fired, changedTo;
        bool frameUpdateBetween;
        int damage;
        bool removed;
    };
    // Damage and piercing are read at different moments. Damage is the one from the latest frame
    // update, piercing follows the weapon stored at the touch. Going from 0 to 6 with no update
    // between therefore deals the old 10 yet flies on, and from 6 to 0 deals 55 and ends the
    // bullet.
    const Case cases[] = {{0, 6, true, 55, false},
                          {0, 6, false, 10, false},
                          {6, 0, true, 10, true},
                          {6, 0, false, 55, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fired << " -> " << c.changedTo
                                        << (c.frameUpdateBetween ? " with" : " without") << " a frame update");
        Arena a;
        a.Player({0, 50, 0});
        auto& e = a.Enemy<game::EnemieDController>({0, 0, 0});
        e.hp = 1000;
        ProgressStore::WriteInt("WeaponID", c.fired);
        game::BulletController& b = a.Bullet(true, {4, 4, 0});  // clear of the enemy: only the test's touch counts
        a.Frames(1);
        ProgressStore::WriteInt("WeaponID", c.changedTo);
        if (c.frameUpdateBetween) a.Frames(1);
        b.TriggerContact(TouchOf(e.object()));
        EXPECT_EQ(e.hp, 1000 - c.damage);
        EXPECT_EQ(b.object().removalPending(), c.removed);
    }
}

// The order of AllObjects is taken as the order of creation: the explosion has to come before the
// burst and the coin that the enemy's death leaves.
TEST(ExplosiveBullet, ExplodesBeforeTheEnemyTakesItsDamage) {
    Arena a;
    a.Camera();
    a.Player({0, 50, 0});
    auto& e = a.Enemy<game::EnemieController>({0, 0, 0});
    game::BulletController& b = a.Bullet(true, {4, 4, 0}, true);
    a.Frames(1);
    b.TriggerContact(TouchOf(e.object()));
    std::vector<std::string> made;
    for (SceneObject* o : a.engine.AllObjects())
        if (o->name() == "explosion" || o->name() == "deathBurst" || o->name() == "coin") made.push_back(o->name());
    EXPECT_EQ(made, (std::vector<std::string>{"explosion", "deathBurst", "coin"}));
}

TEST(ExplosiveBullet, SetsOffADuckFliesOnAndExplodesAgainAtTheWall) {
    Arena a;
    a.Camera();
    a.Player({0, 50, 0});
    SceneObject& duck = Touched(a, "Duck");
    SceneObject& wall = a.Wall({9, 0, 0}, {1, 1});
    game::BulletController& b = a.Bullet(true, kBulletAt, true);
    a.Frames(1);
    b.TriggerContact(TouchOf(duck));
    EXPECT_FALSE(b.object().removalPending());
    // The bullet is moved by hand, with no frame between the two touches, so the first explosion
    // is still there to be counted. The second must appear at the bullet's place, x 8, not at the
    // wall's, x 9. Only the wall adds a puff.
    b.object().SetPosition({8, 0, 0});
    b.TriggerContact(TouchOf(wall));
    std::vector<Vec3> explosions;
    for (SceneObject* e : a.Named("explosion")) explosions.push_back(e->Position());
    EXPECT_EQ(explosions, (std::vector<Vec3>{kTouchedAt, {8, 0, 0}}));
    EXPECT_EQ(a.Count("puff"), 1);
    EXPECT_TRUE(b.object().removalPending());
}

TEST(ExplosiveBullet, TheShakeRunsOnTheCameraAfterTheBulletIsGone) {
    Arena a;
    game::CameraShake& shake = a.Camera();
    SceneObject& camera = shake.object();
    a.Player({0, 50, 0});
    SceneObject& wall = a.Wall({3, 0, 0}, {1, 1});
    game::BulletController& b = a.Bullet(true, kBulletAt, true);
    ObjectRef bullet = b.object().ref();
    a.Frames(1);
    b.TriggerContact(TouchOf(wall));
    // The first step of the shake happens within the touch itself: -10 × 0.99 = -9.9. The later
    // check expects the same factor once more, -9.9 × 0.99 = -9.801, after the bullet has gone, so
    // the shake must not depend on the bullet living on.
    EXPECT_FLOAT_EQ(camera.Position().z, -9.9f);
    EXPECT_EQ(a.engine.TimeScale(), 0.7f);
    a.Frames(1);
    EXPECT_FALSE(bullet);
    a.RunUntil(a.engine.Time() + 0.1);
    EXPECT_FLOAT_EQ(camera.Position().z, -9.801f);
    a.RunUntil(a.engine.Time() + 0.5);
    // The end has to restore the exact resting depth and normal speed, with no remainder of the
    // steps.
    EXPECT_EQ(camera.Position().z, -10);
    EXPECT_EQ(a.engine.TimeScale(), 1);
    // The explosion copy went after 0.3 s.
    EXPECT_EQ(a.Count("explosion"), 0);
}

// Real flights: the bullet enters each enemy once and stays inside it for a
// few physics steps.
TEST(BulletFlight, ASniperBulletPiercesEveryEnemyOnceAndEndsOnTheWall) {
    struct Case {
        int weapon;
        std::vector<int> hp;
        int puffs;
    };
    // The sniper takes 55 once from each enemy, 1000 - 55 = 945, and leaves three puffs there and
    // one at the wall. Weapon 0 stops at the first enemy: 990, one puff, the others unhurt.
    const Case cases[] = {{6, {945, 945, 945}, 4}, {0, {990, 1000, 1000}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        Arena a;
        a.Player({0, 2000, 0});  // out of the enemies' sight: they stand still
        // Plain pointers are enough here, since 1000 hp keeps the enemies from being removed
        // during the flight.
        std::vector<game::EnemieDController*> enemies;
        for (float x : {5.f, 8.f, 11.f}) {
            enemies.push_back(&a.Enemy<game::EnemieDController>({x, 0, 0}));
            enemies.back()->hp = 1000;
        }
        a.Wall({15, 0, 0}, {1, 10});
        ProgressStore::WriteInt("WeaponID", c.weapon);
        game::BulletController& b = a.Bullet(true, {1, 0, 0});
        ObjectRef bullet = b.object().ref();
        b.object().Get<RigidBody>()->AddForce({500, 0});  // 10 units a second
        // From x 1 to the wall at x 15 is 14 units, about 1.4 seconds at this speed, so 2 seconds
        // cover the whole flight.
        a.RunUntil(2.0);
        EXPECT_FALSE(bullet);
        // A bullet that hurt an enemy again on each step spent inside it would show here, as 890
        // or less instead of 945.
        for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(enemies[i]->hp, c.hp[i]) << "enemy " << i;
        EXPECT_EQ(a.puffsMade, c.puffs);
    }
}

}  // namespace
