/*
 * Decides what a bullet does to the thing it touches. StartUp and FrameUpdate keep its damage to
 * enemies in step with the held weapon, while EnemieGun sets its damage to the player.
 * TriggerContact picks one outcome by the touched object's tag and by playerControl, then hands
 * over to HitEnemy, ImpactPuff and ExplosionAt.
 */
#include "game/enemies/BulletController.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/effects/CombatEffects.h"
#include "game/enemies/CameraShake.h"
#include "game/enemies/Enemy.h"
#include "game/player/PlayerController.h"
#include "world/EnemyKinds.h"
#include "world/ProgressStore.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace key = world::contract::key;

namespace tag = world::contract::tag;

namespace game {

namespace {

constexpr double kPuffLife = 1;
constexpr double kExplosionLife = 0.3;

int HeldWeapon() {
    return world::ProgressStore::ReadInt(key::WeaponID);
}

}  // namespace

// A name the tuning table does not know leaves playerHit unchanged, which is 0 on a new bullet.
void BulletController::EnemieGun(std::string gunS) {
    if (const world::WeaponTuning* weapon = world::Tuning::Current().WeaponNamed(gunS))
        playerHit = weapon->playerDamage;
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

// Looks up the weapon held now, so a change of weapon while the bullet flies changes its damage
// too.
void BulletController::RefreshDamage() {
    enemieHit = world::Tuning::Current().Weapon(HeldWeapon()).enemyDamage;
}

void BulletController::TriggerContact(const engine::Contact& contact) {
    // The collider's own object is preferred, since its tag and components decide the outcome;
    // contact.other serves when no collider is given.
    engine::SceneObject* touched = contact.otherCollider ? &contact.otherCollider->object() : contact.other;
    if (!touched) return;
    const std::string& t = touched->tag();
    engine::SceneObject& self = object();

    if (t == tag::Enviroment) {
        ImpactPuff();
        engine().Remove(self);
        // Reads the position after Remove, so this order relies on the object staying alive until
        // its removal is carried out.
        if (explosionBullet) ExplosionAt(self.Position());
    } else if (t == tag::Player && !playerControl) {
        if (auto* playerController = touched->Get<PlayerController>()) playerController->PlayerHit(playerHit);
        ImpactPuff();
        engine().Remove(self);
    } else if (world::IsEnemyTag(t) && playerControl) {
        // The explosion comes before the bullet's own damage.
        if (explosionBullet) ExplosionAt(self.Position());
        // A piercing weapon's bullet is kept, so it can go on to hit further enemies.
        if (!world::Tuning::Current().Weapon(HeldWeapon()).piercing) engine().Remove(self);
        HitEnemy(*touched);
        ImpactPuff();
    } else if (t == tag::Duck) {
        // Any bullet sets a duck off and flies on.
        ExplosionAt(touched->Position(), touched);
    }
}

// An object with an enemy tag but no Enemy component takes no damage.
void BulletController::HitEnemy(engine::SceneObject& enemy) {
    if (auto* kind = enemy.Get<Enemy>()) kind->EnemieHit(enemieHit);
}

void BulletController::ImpactPuff() {
    if (!hitParticle) return;
    engine::SceneObject& puff = engine().Instantiate(hitParticle, object().Position(), engine::Rotation::Identity());
    particle = puff.ref();
    engine().Remove(puff, kPuffLife);
}

// Works without a camera, a CameraShake or an explosion template, skipping just the part that
// needs it; the drawn effect is added in every case.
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

void BulletController::Declare(engine::Declaration<BulletController>& d) {
    d.Field("hitParticle", &BulletController::hitParticle);
    d.Field("explosion", &BulletController::explosion);
    d.Field("playerControl", &BulletController::playerControl);
}

}  // namespace game
