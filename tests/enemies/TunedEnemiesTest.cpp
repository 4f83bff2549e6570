// Enemies as a designer's changes to the tuning table make them: health,
// damage taken, score, coin and weapon follow the table, for one kind
// without touching the others.
#include <gtest/gtest.h>

#include "enemies/EnemyArena.h"
#include "support/TunedTable.h"

using namespace arena;
using world::ProgressStore;

namespace {

struct Death {
    int bullets = 0;
    int score = 0;
    std::vector<std::string> coinLabels;
};

// Player bullets of weapon `weapon` (or explosions), one a time, until the
// enemy dies.
template <class Kind>
Death Kill(int weapon, bool explosions) {
    Arena a;
    a.Player({0, 50, 0});
    Kind& e = a.Enemy<Kind>({0, 0, 0});
    ProgressStore::WriteInt("WeaponID", weapon);
    a.Frames(1);
    Death d;
    ObjectRef enemy = e.object().ref();
    // Stops as soon as removal is pending, so a dying enemy is not hit again. The cap of 20 ends
    // the loop for an enemy that does not die, and the count then fails the comparison.
    while (enemy && !enemy->removalPending() && d.bullets < 20) {
        if (explosions) {
            SceneObject& blast = a.engine.Instantiate(a.explosion, {0, 0, 0}, Rotation::Identity());
            // Each blast gets three frames and is then removed, so the next one starts on its own
            // and counts as one hit.
            a.Frames(3);
            a.engine.Remove(blast);
        } else {
            // The bullet starts away from the enemy at the origin, gets one frame, and then has
            // its contact triggered by hand, so each pass delivers one chosen hit.
            game::BulletController& b = a.Bullet(true, {4, 4, 0});
            a.Frames(1);
            b.TriggerContact(TouchOf(e.object()));
        }
        ++d.bullets;
    }
    d.score = a.player().score;
    for (SceneObject* c : a.Named("coin")) d.coinLabels.push_back(Arena::CoinLabel(*c));
    return d;
}

}  // namespace

TEST(TunedEnemies, FollowTheTable) {
    struct Case {
        const char* overlay;
        int weapon;
        bool explosions;
        int c, d;  // bullets to kill kinds C and D
        int scoreD;
        const char* coinD;
    };
    // Rows two and three share an overlay: raising the shotgun's damage to 15 cuts three hits to
    // two for weapon 4 and changes nothing for weapon 0. Row four alters D alone, so C still takes
    // three while D takes seven. In row five one blast of 26 kills C but D needs two.
    const Case cases[] = {
        {"{}", 4, false, 3, 3, 900, "9"},
        {R"({"weapons": {"shotgun": {"enemyDamage": 15}}})", 4, false, 2, 2, 900, "9"},
        {R"({"weapons": {"shotgun": {"enemyDamage": 15}}})", 0, false, 3, 3, 900, "9"},
        {R"({"enemies": {"EnemieD": {"health": 61, "score": 1234, "coin": 3}}})", 0, false, 3, 7, 1234, "3"},
        {R"({"bullets": {"explosion": {"enemyDamage": 26}}})", 0, true, 1, 2, 900, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlay);
        // Installed before Kill builds its arena, so the enemy is created under this table. Each
        // Kill has an arena of its own, which keeps score and coins from adding up across kinds.
        testsupport::InstallTuning(c.overlay);
        EXPECT_EQ(Kill<game::EnemieCController>(c.weapon, c.explosions).bullets, c.c);
        Death d = Kill<game::EnemieDController>(c.weapon, c.explosions);
        EXPECT_EQ(d.bullets, c.d);
        EXPECT_EQ(d.score, c.scoreD);
        // Comparing whole lists also demands that exactly one coin was dropped.
        EXPECT_EQ(d.coinLabels, std::vector<std::string>{c.coinD});
    }
}

TEST(TunedEnemies, CarryTheWeaponTheTableGivesThem) {
    testsupport::InstallTuning(R"({"enemies": {"EnemieC": {"weapons": [{"weapon": "sniper", "reload": 2.5}]},
                                               "Enemie": {"weapons": [{"weapon": "uzi", "reload": 0.25}]}}})");
    Arena a;
    a.Player({0, 50, 0});
    auto& c = a.Enemy<game::EnemieCController>({0, 0, 0});
    auto& k = a.Enemy<game::EnemieController>({3, 0, 0});
    a.Frames(1);
    EXPECT_EQ(c.gunS, "sniper");
    EXPECT_EQ(c.shootTimeDelay, 2.5f);
    // A kind given one weapon draws none.
    EXPECT_EQ(k.gunInt, 0);
    EXPECT_EQ(k.gunS, "uzi");
    EXPECT_EQ(k.shootTimeDelay, 0.25f);
    game::BulletController& b = a.Bullet(false, {});
    // The bullet takes its damage from the weapon name the enemy carries, which ties the overlay's
    // "sniper" to the 25 checked below.
    b.EnemieGun(c.gunS);
    EXPECT_EQ(b.playerHit, 25);
}
