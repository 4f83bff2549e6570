/*
 * Decides what happens when a bullet's trigger meets something, using the touched object's tag and
 * whether the player fired the bullet. The damage it deals comes by two routes: against enemies it
 * is looked up from the weapon id in the progress store, while against the player it is set once
 * by the enemy that fires, through EnemieGun. TriggerContact then picks the outcome and calls the
 * helpers for the hit, the puff and the explosion. Pairs without a branch, such as an enemy's
 * bullet on another enemy, pass through each other.
 */
#include "game/enemies/BulletController.h"

#include <array>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/effects/CombatEffects.h"
#include "game/enemies/CameraShake.h"
#include "game/enemies/EnemieCController.h"
#include "game/enemies/EnemieController.h"
#include "game/enemies/EnemieControllerB.h"
#include "game/enemies/EnemieDController.h"
#include "game/player/PlayerController.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

namespace key = core::contract::key;

namespace tag = core::contract::tag;

namespace {

// Damage to an enemy by the weapon id held at the bullet's start-up and then
// at its latest frame update.
constexpr std::array<int, 8> kEnemyDamage = {10, 15, 15, 10, 10, 15, 55, 10};
// Used for ids outside the table, so weapon 6 deals 55 but weapon 8 or -1 deals 10.
constexpr int kOtherWeaponDamage = 10;
// This weapon's bullets fly on through enemies.
constexpr int kPiercingWeapon = 6;

struct PlayerDamage {
    const char* gunS;
    int damage;
};
// Damage is per bullet: a shotgun enemy fires four pellets, so a blast that lands whole costs the
// player 4 x 2 = 8.
constexpr std::array<PlayerDamage, 8> kPlayerDamage{{{"glock", 2},
                                                     {"deagle", 5},
                                                     {"revolver", 5},
                                                     {"uzi", 2},
                                                     {"shotgun", 2},
                                                     {"ak47", 5},
                                                     {"sniper", 25},
                                                     {"burst", 2}}};

constexpr double kPuffLife = 1;
constexpr double kExplosionLife = 0.3;

int HeldWeapon() {
    return core::ProgressStore::ReadInt(key::WeaponID);
}

bool IsEnemyTag(const std::string& t) {
    return t == tag::Enemie || t == tag::EnemieB || t == tag::EnemieC || t == tag::EnemieD;
}

}  // namespace

// Called by the firing enemy just after it creates the bullet. A name missing from the table
// leaves playerHit as it was, which is 0 on a new bullet.
void BulletController::EnemieGun(std::string gunS) {
    for (const PlayerDamage& row : kPlayerDamage) {
        if (gunS == row.gunS) {
            playerHit = row.damage;
            return;
        }
    }
}

void BulletController::PlayerExplosionBullet() {
    explosionBullet = true;
}

// A bullet fired at point-blank range touches its enemy in the physics step
// after its start-up, before any frame update: it carries its damage from then.
void BulletController::StartUp() {
    RefreshDamage();
}

void BulletController::FrameUpdate() {
    RefreshDamage();
}

void BulletController::RefreshDamage() {
    int weapon = HeldWeapon();
    enemieHit = weapon >= 0 && weapon < int(kEnemyDamage.size()) ? kEnemyDamage[weapon] : kOtherWeaponDamage;
}

// The collider's own object is preferred over contact.other, and a contact with neither is
// ignored.
void BulletController::TriggerContact(const engine::Contact& contact) {
    engine::SceneObject* touched = contact.otherCollider ? &contact.otherCollider->object() : contact.other;
    if (!touched) return;
    const std::string& t = touched->tag();
    engine::SceneObject& self = object();

    if (t == tag::Enviroment) {
        ImpactPuff();
        // Removal takes effect at the end of the frame, so the position can still be read for the
        // explosion below.
        engine().Remove(self);
        if (explosionBullet) ExplosionAt(self.Position());
    } else if (t == tag::Player && !playerControl) {
        if (auto* playerController = touched->Get<PlayerController>()) playerController->PlayerHit(playerHit);
        ImpactPuff();
        engine().Remove(self);
    } else if (IsEnemyTag(t) && playerControl) {
        // The explosion comes before the bullet's own damage.
        if (explosionBullet) ExplosionAt(self.Position());
        // The weapon is read at the moment of contact. A piercing bullet stays alive and can hurt
        // the next enemy it meets too.
        if (HeldWeapon() != kPiercingWeapon) engine().Remove(self);
        HitEnemy(*touched);
        ImpactPuff();
    } else if (t == tag::Duck) {
        // Any bullet sets a duck off and flies on.
        ExplosionAt(touched->Position(), touched);
    }
}

// Each kind is a separate instantiation of the EnemyKind template with no common base offering
// EnemieHit, so the tag has to choose the type to look up. A new kind needs a branch here and its
// tag in IsEnemyTag.
void BulletController::HitEnemy(engine::SceneObject& enemy) {
    const std::string& t = enemy.tag();
    if (t == tag::Enemie) {
        if (auto* kind = enemy.Get<EnemieController>()) kind->EnemieHit(enemieHit);
    } else if (t == tag::EnemieB) {
        if (auto* kind = enemy.Get<EnemieControllerB>()) kind->EnemieHit(enemieHit);
    } else if (t == tag::EnemieC) {
        if (auto* kind = enemy.Get<EnemieCController>()) kind->EnemieHit(enemieHit);
    } else if (t == tag::EnemieD) {
        if (auto* kind = enemy.Get<EnemieDController>()) kind->EnemieHit(enemieHit);
    }
}

void BulletController::ImpactPuff() {
    if (!hitParticle) return;
    engine::SceneObject& puff = engine().Instantiate(hitParticle, object().Position(), engine::Rotation::Identity());
    particle = puff.ref();
    engine().Remove(puff, kPuffLife);
}

// Without a camera or a CameraShake on it, the blast still happens, only without the sound and the
// shake.
void BulletController::ExplosionAt(engine::Vec3 position, engine::SceneObject* removed) {
    engine::Camera* camera = engine().MainCamera();
    CameraShake* shake = camera ? camera->object().Get<CameraShake>() : nullptr;
    if (shake) shake->Explosion();
    combat_effects::Explosion(engine(), position.xy());
    if (explosion) {
        engine::SceneObject& blast = engine().Instantiate(explosion, position, engine::Rotation::Identity());
        engine().Remove(blast, kExplosionLife);
    }
    if (removed) engine().Remove(*removed);
    // The shake runs on the camera, so it outlives this bullet.
    if (shake) shake->StartRoutine(shake->ShakeEnumerator());
}

// explosionBullet is not a declared field: it stays false until PlayerExplosionBullet is called on
// the bullet.
void BulletController::Declare(engine::Declaration<BulletController>& d) {
    d.Field("hitParticle", &BulletController::hitParticle);
    d.Field("explosion", &BulletController::explosion);
    d.Field("playerControl", &BulletController::playerControl);
}
