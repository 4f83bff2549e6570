// The four enemy kinds: start-up, damage and death, sight and facing, walking,
// jump zones and the hit flash.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "enemies/EnemyArena.h"

using namespace arena;
using world::ProgressStore;

namespace {

// What start-up should leave on the enemy for one gun; the table is indexed by gunInt - 1.
struct Row {
    const char* gunS;
    float delay;
    const char* picture;
};

TEST(EnemyStartUp, KindADrawsEachOfItsFiveGunsAndNothingElse) {
    const Row rows[5] = {{"glock", 1.0f, "glock"},
                         {"deagle", 1.5f, "deagle"},
                         {"revolver", 1.5f, "revolver"},
                         {"uzi", 0.7f, "uzi"},
                         {"sniper", 3.0f, "sniper"}};
    // A fixed seed makes the draws repeat from run to run. With 250 enemies and five guns an even
    // draw gives about 50 each, so the bound of 25 below leaves wide room.
    Arena a(2024);
    a.Player({0, 50, 0});
    std::vector<game::EnemieController*> enemies;
    // Three units apart, so the unit-sized colliders do not touch.
    for (int i = 0; i < 250; ++i) enemies.push_back(&a.Enemy<game::EnemieController>({float(i) * 3, 0, 0}));
    // Start-up runs in the first frame; the gun fields are not meaningful before it.
    a.Frames(1);

    std::map<int, int> drawn;
    for (auto* e : enemies) {
        // Asserted rather than expected, because the value indexes the table just below.
        ASSERT_GE(e->gunInt, 1);
        ASSERT_LE(e->gunInt, 5);
        const Row& row = rows[e->gunInt - 1];
        EXPECT_EQ(e->gunS, row.gunS);
        EXPECT_EQ(e->shootTimeDelay, row.delay);
        EXPECT_EQ(e->object().Child(0)->Get<SpriteRenderer>()->picture.name, row.picture);
        ++drawn[e->gunInt];
    }
    // The map holds an entry only for a gun that was drawn, so five entries mean none was missed.
    ASSERT_EQ(drawn.size(), 5u);
    for (auto [n, count] : drawn) EXPECT_GT(count, 25) << "gun " << n;
}

template <class Kind>
void ExpectFixedWeapon(const char* gunS, float delay, const char* picture) {
    Arena a;
    a.Player({0, 50, 0});
    Kind& e = a.Enemy<Kind>({0, 0, 0});
    a.Frames(1);
    // Zero marks a kind that draws no random gun; kind A's numbers start at 1.
    EXPECT_EQ(e.gunInt, 0);
    EXPECT_EQ(e.gunS, gunS);
    EXPECT_EQ(e.shootTimeDelay, delay);
    // The template keyword is needed because the type of e depends on Kind.
    EXPECT_EQ(e.object().Child(0)->template Get<SpriteRenderer>()->picture.name, picture);
    // Start-up has to find the player by itself, as nothing here hands it over.
    EXPECT_EQ(e.player.get(), &a.player().object());
}

TEST(EnemyStartUp, OtherKindsCarryTheirOwnGun) {
    ExpectFixedWeapon<game::EnemieControllerB>("shotgun", 1.8f, "EnemieBGun");
    ExpectFixedWeapon<game::EnemieCController>("ak47", 0.5f, "EnemieCGun");
    ExpectFixedWeapon<game::EnemieDController>("burst", 1.0f, "EnemieDGun");
}

// ---- damage and death ----

struct Death {
    int hits = 0;
    int score = 0;
    std::vector<std::string> coinLabels;
    int bursts = 0;
};

// Call it soon after the kill: a death burst lasts one second, and a later call would count none.
Death Outcome(Arena& a, int hits) {
    Death d;
    d.hits = hits;
    d.score = a.player().score;
    for (SceneObject* c : a.Named("coin")) d.coinLabels.push_back(Arena::CoinLabel(*c));
    d.bursts = a.Count("deathBurst");
    return d;
}

// Fresh player bullets of the held weapon, one per hit, until the enemy dies.
template <class Kind>
Death KillWithBullets(int weapon) {
    Arena a;
    a.Player({0, 50, 0});
    Kind& e = a.Enemy<Kind>({0, 0, 0});
    // Written after the arena's constructor, which clears the store, and before the first bullet
    // reads its damage.
    ProgressStore::WriteInt("WeaponID", weapon);
    a.Frames(1);
    int hits = 0;
    // The pending flag is read right after the contact, before another frame can destroy the enemy
    // and leave e dangling. The cap of 10 ends the loop for an enemy that never dies, and the
    // count then fails the comparison.
    while (!e.object().removalPending() && hits < 10) {
        // Placed clear of the enemy's collider, so the contact made by hand is the one hit that
        // counts.
        game::BulletController& b = a.Bullet(true, {4, 4, 0});
        a.Frames(1);  // the bullet takes its damage at its first frame update
        b.TriggerContact(TouchOf(e.object()));
        ++hits;
    }
    return Outcome(a, hits);
}

template <class Kind>
Death KillWithExplosions() {
    Arena a;
    a.Player({0, 50, 0});
    // Held as a reference that empties itself, because here the enemy is removed inside Frames,
    // before the loop looks at it again.
    ObjectRef enemy = a.Enemy<Kind>({0, 0, 0}).object().ref();
    a.Frames(1);
    int hits = 0;
    while (enemy && hits < 10) {
        SceneObject& blast = a.engine.Instantiate(a.explosion, {0, 0, 0}, Rotation::Identity());
        a.Frames(3);  // one physics step at least: the blast's trigger meets the enemy
        // Each round needs a blast of its own, since a trigger that stays in place would not enter
        // the enemy again.
        a.engine.Remove(blast);
        ++hits;
    }
    return Outcome(a, hits);
}

// Ids outside the table of weapons, 8 and -3, need as many hits as the glock. Kind D starts at 30
// hp, so three glock hits mean 10 to 14 damage each, and two deagle hits mean 15 to 29.
TEST(EnemyDamage, HitsToKillEachKindByWeaponAndByExplosion) {
    struct Case {
        const char* name;
        int weapon;
        bool blast;
        // Expected hits for kinds A, B, C and D in turn.
        int a, b, c, d;
    };
    const Case cases[] = {
        {"glock", 0, false, 1, 2, 3, 3},  {"deagle", 1, false, 1, 2, 2, 2},   {"revolver", 2, false, 1, 2, 2, 2},
        {"uzi", 3, false, 1, 2, 3, 3},    {"shotgun", 4, false, 1, 2, 3, 3},  {"ak47", 5, false, 1, 2, 2, 2},
        {"sniper", 6, false, 1, 1, 1, 1}, {"burst", 7, false, 1, 2, 3, 3},    {"id 8", 8, false, 1, 2, 3, 3},
        {"id -3", -3, false, 1, 2, 3, 3}, {"explosion", 0, true, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The argument carries nothing but the type: type_identity lets a plain call choose Kind
        // without building an enemy to deduce it from.
        auto kill = [&](auto tag) {
            using Kind = typename decltype(tag)::type;
            return c.blast ? KillWithExplosions<Kind>() : KillWithBullets<Kind>(c.weapon);
        };
        EXPECT_EQ(kill(std::type_identity<game::EnemieController>{}).hits, c.a);
        EXPECT_EQ(kill(std::type_identity<game::EnemieControllerB>{}).hits, c.b);
        EXPECT_EQ(kill(std::type_identity<game::EnemieCController>{}).hits, c.c);
        EXPECT_EQ(kill(std::type_identity<game::EnemieDController>{}).hits, c.d);
    }
}

TEST(EnemyDamage, EachKindScoresAndDropsItsCoinOnce) {
    // Comparing the whole list of labels checks the count as well, so a second coin would fail
    // even with the right label.
    auto check = [](Death d, int score, const char* label) {
        EXPECT_EQ(d.score, score);
        EXPECT_EQ(d.coinLabels, std::vector<std::string>{label});
        EXPECT_EQ(d.bursts, 1);
    };
    // Weapon 6 is the sniper, which kills each kind with one bullet.
    check(KillWithBullets<game::EnemieController>(6), 100, "1");
    check(KillWithBullets<game::EnemieControllerB>(6), 500, "5");
    check(KillWithBullets<game::EnemieCController>(6), 700, "7");
    check(KillWithBullets<game::EnemieDController>(6), 900, "9");
}

TEST(EnemyDamage, TheDeathBurstGoesAfterOneSecondAndTheCoinStays) {
    Arena a;
    a.Player({0, 50, 0});
    // Away from the origin, so a coin or burst left at the default position would be noticed.
    auto& e = a.Enemy<game::EnemieControllerB>({2, 3, 0});
    ObjectRef enemy = e.object().ref();
    a.Frames(1);
    const double hitAt = a.engine.Time();
    e.EnemieHit(20);
    a.Frames(1);
    EXPECT_FALSE(enemy);
    // Asserted first, because the next lines index the lists.
    ASSERT_EQ(a.Named("coin").size(), 1u);
    EXPECT_EQ(a.Named("coin")[0]->Position(), Vec3(2, 3, 0));
    EXPECT_EQ(a.Named("deathBurst")[0]->Position(), Vec3(2, 3, 0));
    // Stops one frame short of the full second, so that the next single frame is the one that must
    // remove the burst.
    a.RunUntil(hitAt + 1.0 - kFrame);
    EXPECT_EQ(a.Count("deathBurst"), 1);
    a.Frames(1);
    EXPECT_EQ(a.Count("deathBurst"), 0);
    EXPECT_EQ(a.Count("coin"), 1);
}

// Several hits can reach an enemy in the frame it dies (pellets, a bullet
// and an explosion): only the first death counts.
TEST(EnemyDamage, HitsAfterTheKillingHitInTheSameFrameScoreNothing) {
    enum Hit { Bullet, Blast };
    const std::vector<std::vector<Hit>> cases = {{Bullet, Bullet},
                                                 {Bullet, Blast},
                                                 {Blast, Bullet},
                                                 {Blast, Blast, Bullet}};
    for (const auto& hits : cases) {
        SCOPED_TRACE(hits.size());
        Arena a;
        a.Player({0, 50, 0});
        auto& e = a.Enemy<game::EnemieController>({0, 0, 0});
        ObjectRef enemy = e.object().ref();
        // Both bullets exist before the frame below, so each has taken its damage by the time its
        // contact is delivered. No case uses more than two.
        game::BulletController& b1 = a.Bullet(true, {4, 4, 0});
        game::BulletController& b2 = a.Bullet(true, {4, 4, 0});
        // Twenty units above the enemy, so physics never brings them together and the blast counts
        // only when it is handed over.
        SceneObject& blast = a.engine.Instantiate(a.explosion, {0, 20, 0}, Rotation::Identity());
        a.Frames(1);
        game::BulletController* bullets[] = {&b1, &b2};
        int bulletIndex = 0;
        for (Hit h : hits) {
            if (h == Bullet)
                bullets[bulletIndex++]->TriggerContact(TouchOf(e.object()));
            else
                e.TriggerContact(TouchOf(blast));
        }
        // No frame has run since the hits, so they all reached the same dying enemy, which is
        // still there with its removal pending.
        EXPECT_EQ(a.player().score, 100);
        EXPECT_EQ(a.Count("coin"), 1);
        EXPECT_EQ(a.Count("deathBurst"), 1);
        a.Frames(1);
        EXPECT_FALSE(enemy);
    }
}

// ---- sight and facing ----

// The gun as drawn: the angle its barrel points along, and whether its top
// is up (a gun turned on a mirrored body is not drawn upside down).
struct GunLook {
    float barrelDegrees;
    bool topUp;
};
// Works from points taken to world space, so the rotation and the body's mirroring are both
// included. Subtracting the centre leaves pure directions.
GunLook LookOf(SceneObject& gun) {
    Vec2 centre = gun.LocalToWorld({0, 0});
    Vec2 barrel = gun.LocalToWorld({1, 0}) - centre;
    Vec2 top = gun.LocalToWorld({0, 1}) - centre;
    // With the barrel straight up or down the top points sideways and its height is zero give or
    // take rounding, so a tiny negative value still counts as up.
    return {std::atan2(barrel.y, barrel.x) * kRadToDeg, top.y > -1e-3f};
}

TEST(EnemySight, FacesLeftBeyondAboutNinetyOneDegreesOnEitherSide) {
    struct Case {
        float degrees;
        bool facesRight;
    };
    const Case cases[] = {{0, true},    {88.8f, true}, {90, true},      {91.2f, false},
                          {180, false}, {-90, true},   {-91.2f, false}, {-150, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Arena a;
        float rad = c.degrees / kRadToDeg;
        a.Player({8 * std::cos(rad), 8 * std::sin(rad), 0});
        auto& e = a.Enemy<game::EnemieController>({0, 0, 0});
        // One frame is shorter than a physics step; two reach it.
        a.Frames(2);  // the first physics step
        SceneObject* gun = e.object().Child(0);
        EXPECT_NEAR(e.gunAngle, c.degrees, 1e-3);
        EXPECT_EQ(e.gunScale, c.facesRight);
        EXPECT_EQ(e.gunFix, c.facesRight ? 0 : 180);
        // The comparison is exact, and the mirrored scale carries a z of 0 rather than 1.
        EXPECT_EQ(e.object().Scale(), c.facesRight ? Vec3(1, 1, 1) : Vec3(-1, 1, 0));
        // The gun and its muzzle point along the aim on both sides, from the
        // step that turns the enemy on.
        for (int step = 0; step < 2; ++step) {
            SCOPED_TRACE(step);
            GunLook look = LookOf(*gun);
            // The remainder makes angles a full turn apart equal: 180 against -180 differ by 360,
            // which gives 0.
            EXPECT_NEAR(std::remainder(look.barrelDegrees - e.gunAngle, 360.0f), 0, 1e-3);
            EXPECT_TRUE(look.topUp);
            Vec2 muzzle = gun->Child(0)->Position().xy() - gun->Position().xy();
            Vec2 aim{std::cos(e.gunAngle / kRadToDeg), std::sin(e.gunAngle / kRadToDeg)};
            // The muzzle lies 0.75 along the barrel and 0.25 to its side, so its projection on the
            // aim is 0.75 whether or not the body is mirrored. On the wrong side it would be
            // negative.
            EXPECT_GT(muzzle.x * aim.x + muzzle.y * aim.y, 0.7f) << "the muzzle is on the aim's side";
            a.Frames(1);
        }
    }
}

TEST(EnemySight, TurnsTowardTheWallObjectNotThePointItsRayMet) {
    Arena a;
    a.Player({10, 0, 0});
    // The wall object stands behind the enemy; its collider is in front.
    a.Wall({-5, 0, 0}, {1, 6}, {10, 0});
    auto& e = a.Enemy<game::EnemieCController>({0, 0, 0});
    Recorder& r = a.Record();
    a.Frames(2);
    ASSERT_TRUE(e.raycast);
    EXPECT_TRUE(e.raycast.object->CompareTag("Enviroment"));
    // The collider's centre is at -5 + 10 = 5 and it is 1 wide, so the ray meets its near face at
    // 4.5.
    EXPECT_NEAR(e.raycast.point.x, 4.5f, 1e-3);
    // Taken from the wall object's position, -5, and not from the point at 4.5; this is what turns
    // the enemy away from the player.
    EXPECT_EQ(e.rayPlayerVec, Vec3(-5, 0, 0));
    EXPECT_NEAR(std::fabs(e.gunAngle), 180, 1e-3);
    EXPECT_FALSE(e.gunScale);
    // Twice kind C's half-second delay, so a shot would have been due had the wall not blocked the
    // sight.
    a.RunUntil(1.0);
    EXPECT_TRUE(r.shots.empty());
}

// ---- walking ----

TEST(EnemyWalk, GoesOnWithoutSightAndStopsOnlyWhenTheRayMeetsNothing) {
    struct Case {
        const char* name;
        bool kindA;
        bool rayMeetsAnything;
        // Steps times step length times speed: kind A covers 10 * 0.02 * 4 = 0.8 units and kind B
        // 10 * 0.02 * 6 = 1.2.
        float expectedDx;  // after ten physics steps
    };
    const Case cases[] = {{"A behind a wall", true, true, 10 * 0.02f * 4},
                          {"B behind a wall", false, true, 10 * 0.02f * 6},
                          {"A seeing nothing", true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        a.Player({20, 0, 0});
        // Hides the player in all the rows, so no shot is fired and no recoil disturbs the
        // distance.
        a.Wall({10, 0, 0}, {1, 10});
        // Both branches end in object(), which gives the conditional one common type.
        SceneObject& enemy = c.kindA ? a.Enemy<game::EnemieController>({0, 0, 0}).object()
                                     : a.Enemy<game::EnemieControllerB>({0, 0, 0}).object();
        // An empty mask lets the ray meet nothing. The lookup names kind A, so a row that clears
        // the mask must be a kind A row.
        if (!c.rayMeetsAnything) enemy.Get<game::EnemieController>()->layer = {};
        a.RunUntil(0.2);
        EXPECT_NEAR(enemy.Position().x, c.expectedDx, 1e-4);
        EXPECT_NEAR(enemy.Position().y, 0, 1e-4);
    }
}

TEST(EnemyWalk, SlowsToNothingWhenThePlayerIsStraightAbove) {
    Arena a;
    a.Player({0, 10, 0});
    auto& e = a.Enemy<game::EnemieControllerB>({0, 0, 0});
    // Ends well before kind B's first blast at 1.8 s, so recoil plays no part.
    a.RunUntil(0.5);
    EXPECT_EQ(e.object().Position().x, 0);
    EXPECT_EQ(e.playerEnemieVec.x, 0);
}

// ---- jump zones ----

TEST(EnemyJump, AZonePushesOnceOnEntryAndNotWhileInside) {
    Arena a;
    a.Player({0, 30, 0});
    a.Wall({0, 15, 0}, {10, 1});  // no sight, so no shots and no recoil
    a.Zone("EnemieJump", {0, 0, 0}, {4, 40});
    // Covers the same area under another tag; if the tag were ignored, a second push would be
    // pending.
    a.Zone("Somewhere", {0, 0, 0}, {4, 40});
    auto& e = a.Enemy<game::EnemieDController>({0, 0, 0});
    Recorder& r = a.Record(&e.object());
    a.RunUntil(1.5);
    // The enemy begins inside the zone, so the entry comes with the first contact. At mass 1000
    // the push lifts it far too little to leave the zone within 1.5 s.
    ASSERT_EQ(r.pushes.size(), 1u);
    EXPECT_EQ(r.pushes[0].force, Vec2(0, 5000));
}

// ---- the hit flash ----

TEST(EnemyHitFlash, EveryHitSoundsAndFlashesTheKillingOneAndZeroDamageToo) {
    struct Case {
        int damage;
        int hpAfter;
        bool dies;
    };
    // Kind A starts with 10 hp. Exactly 0 already kills, and a larger hit is not clamped: 10 - 100
    // leaves -90.
    for (Case c : {Case{0, 10, false}, Case{4, 6, false}, Case{10, 0, true}, Case{100, -90, true}}) {
        SCOPED_TRACE(c.damage);
        Arena a;
        a.Player({0, 50, 0});
        auto& e = a.Enemy<game::EnemieController>({0, 0, 0});
        a.Frames(1);
        e.EnemieHit(c.damage);
        EXPECT_EQ(e.hp, c.hpAfter);
        EXPECT_EQ(a.audio().CountOf("enemyHit"), 1u);
        EXPECT_EQ(e.object().Get<SpriteRenderer>()->color, kHitTint);
        // Read before any further frame, while the killed enemy still exists.
        EXPECT_EQ(e.object().removalPending(), c.dies);
    }
}

TEST(EnemyHitFlash, OverlappingFlashesEachTurnWhiteAQuarterSecondAfterTheirHit) {
    Arena a;
    a.Player({0, 50, 0});
    auto& e = a.Enemy<game::EnemieDController>({0, 0, 0});
    auto* sprite = e.object().Get<SpriteRenderer>();
    // Differs from both white and the hit tint, so it can't be mistaken for either.
    const Color marker{0, 0, 1, 1};
    e.EnemieHit(10);  // at 0
    std::vector<double> whitened;
    bool secondHit = false;
    while (a.engine.Time() < 0.6) {
        a.Frames(1);
        double t = a.engine.Time();
        // Twelve frames make 0.2 s; the small margin absorbs the rounding of the summed frame
        // times.
        if (!secondHit && t >= 0.2 - 1e-9) {
            e.EnemieHit(10);
            secondHit = true;
            EXPECT_NEAR(t, 0.2, 1e-9);
        }
        if (sprite->color == Color::White()) {
            whitened.push_back(t);
            sprite->color = marker;  // so that a second whitening shows
        }
    }
    // The second hit neither cancels nor delays the first flash: 0 + 0.25 = 0.25 and 0.2 + 0.25 =
    // 0.45.
    ASSERT_EQ(whitened.size(), 2u);
    EXPECT_NEAR(whitened[0], 0.25, 1e-9);
    EXPECT_NEAR(whitened[1], 0.45, 1e-9);
    EXPECT_EQ(e.hp, 10);
}

}  // namespace
