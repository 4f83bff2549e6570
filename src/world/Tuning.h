#pragma once
// The game's numbers a designer tunes: weapons, bullets, enemy kinds,
// power-ups, coins and slow motion, read from assets/tuning.json
// (docs/tuning-format.md) with a designer's overlay on top. One table is in
// force for a whole run; a recording names it by its hash.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace world {

// How a weapon fires: one bullet, a blast of pellets (three tilted ones and a
// straight one), or a bullet and two follow-ups.
enum class ShotPattern { Single, Pellets, Burst };

struct WeaponTuning {
    std::string name;  // also what an enemy's bullet carries
    float fireDelay = 0;
    int32_t knockback = 0;
    int32_t magazine = 0;  // 0: unlimited, the weapon held when all others run dry
    int32_t enemyDamage = 0;
    int32_t playerDamage = 0;  // of an enemy's bullet from this weapon
    bool piercing = false;     // flies on through enemies
    ShotPattern shot = ShotPattern::Single;
    double burstGap = 0;        // seconds between a burst's bullets
    int32_t explosiveKick = 0;  // a pellet blast with exploding bullets, once a jump
};

struct EnemyWeaponTuning {
    std::string weapon;  // a weapon's name
    float reload = 0;    // seconds between shots
};

struct EnemyKindTuning {
    std::string tag;
    int32_t health = 0;
    std::vector<EnemyWeaponTuning> weapons;  // drawn at start-up when more than one
    ShotPattern shot = ShotPattern::Single;
    double burstGap = 0;
    float walkSpeed = 0;
    int32_t score = 0;
    int32_t coin = 0;  // the value of the coin it leaves
    float recoil = 0;
    float jumpForce = 0;
    // The spawn cycle: a pause of whole seconds drawn from first to last
    // (both 0: none), the spawn, then a wait before the next cycle.
    int32_t pauseFirst = 0;
    int32_t pauseLast = 0;
    double waitAfterSpawn = 0;
};

struct Tuning {
    float slowMotionScale = 0;
    float slowMotionBudget = 0;
    float slowMotionRecharge = 0;
    float explosionTimeScale = 0;

    float playerBulletForce = 0;
    float enemyBulletForce = 0;
    double enemyBulletLife = 0;
    int32_t explosionEnemyDamage = 0;
    int32_t explosionPlayerDamage = 0;

    std::vector<WeaponTuning> weapons;     // by weapon id
    std::vector<EnemyKindTuning> enemies;  // in the order of kEnemyKinds

    int32_t healthBudget = 0;  // power-ups' health costs stay below it
    int32_t doubleJumpCost = 0;
    int32_t regenerationCost = 0;
    int32_t explosiveBulletCost = 0;
    double regenerationEvery = 0;
    int32_t regenerationAmount = 0;

    int32_t revivePrice = 0;

    // Of the effective table's canonical form, as 16 hex digits.
    std::string hash;

    // Weapon `id`; an id the table does not have fires as weapon 0.
    const WeaponTuning& Weapon(int32_t id) const;
    const WeaponTuning* WeaponNamed(std::string_view name) const;
    // Throws std::out_of_range for a tag that is no enemy kind.
    const EnemyKindTuning& Enemy(std::string_view tag) const;

    // The table in force. Until one is installed, the default table of the
    // assets folder; throws std::runtime_error with its problems when that
    // cannot be read (the program checks it at start, before anything runs).
    static const Tuning& Current();
    static void Install(Tuning tuning);
    // Back to the default table.
    static void Reset();
};

}  // namespace world
