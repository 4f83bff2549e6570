#include "game/enemies/EnemyKind.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "game/effects/CombatEffects.h"
#include "game/enemies/BulletController.h"
#include "game/player/PlayerController.h"
#include "world/EnemyKinds.h"
#include "world/WorldContract.h"

namespace tag = world::contract::tag;

namespace game {

namespace {

constexpr float kSightLength = 1000;
constexpr double kDeathBurstLife = 1;
constexpr double kHitFlash = 0.25;
// The facing flips where the half-angle cosine crosses 0.7, about 91.15
// degrees away from +x on either side.
constexpr float kFacingW = 0.7f;
const engine::Color kHitTint{1, 0.5f, 0.5f, 1};
// Fifty float steps of 0.02 add up to 0.99999958, short of a 1.0 delay; the
// slack lets a shot fall on the step where its delay has run out.
constexpr float kTimerSlack = 1e-4f;

engine::SceneObject* GunOf(engine::SceneObject& enemy) {
    return enemy.Child(0);
}

engine::SceneObject* MuzzleOf(engine::SceneObject& enemy) {
    engine::SceneObject* gun = GunOf(enemy);
    return gun ? gun->Child(0) : nullptr;
}

void Push(engine::SceneObject& object, engine::Vec2 force) {
    if (auto* body = object.Get<engine::RigidBody>()) body->AddForce(force);
}

}  // namespace

template <class Kind>
void EnemyKind<Kind>::StartUp() {
    audioSource = object().template GetRef<engine::SoundSource>();
    if (engine::SceneObject* found = engine().FindWithTag(tag::Player)) player = found->ref();

    const std::vector<world::EnemyWeaponTuning>& weapons = Tuned().weapons;
    size_t row = 0;
    if (weapons.size() > 1) {
        gunInt = engine().random().Range(1, int(weapons.size()) + 1);
        row = size_t(gunInt - 1);
    }
    const world::EnemyWeaponTuning& weapon = weapons[row];
    gunS = weapon.weapon;
    if (engine::SceneObject* gun = GunOf(object()))
        if (auto* sprite = gun->Get<engine::SpriteRenderer>()) sprite->picture = this->GunPicture(row);
    shootTimeDelay = weapon.reload;
}

template <class Kind>
void EnemyKind<Kind>::PhysicsStep() {
    if (!player) return;
    LookPlayer();
    // Without anything in sight the enemy waits for the next step.
    if (!raycast) return;
    Shoot();
    EnemieMovement();
}

template <class Kind>
void EnemyKind<Kind>::LookPlayer() {
    engine::Vec3 position = object().Position();
    engine::Vec3 toPlayer = player->Position() - position;
    raycast = engine().physics().Raycast(position.xy(), toPlayer.xy(), kSightLength, layer);
    engine().DrawDebugLine(position.xy(), raycast.point, {0, 0, 1, 1});
    if (!raycast) return;

    // Aim at the object met, not at the point met: a wall turns the enemy
    // toward the wall's own position.
    rayPlayerVec = raycast.object->Position() - position;
    gunAngle = std::atan2(rayPlayerVec.y, rayPlayerVec.x) * engine::kRadToDeg;
    gunRotationVec2 = {0, 0, gunAngle};
    gunRotation2 = engine::Rotation::FromEulerDegrees(gunRotationVec2);
    Turn();
    AimGun();
}

// After the turn, so that the gun never shows the previous facing.
template <class Kind>
void EnemyKind<Kind>::AimGun() {
    gunRotationVec = {0, 0, gunAngle - gunFix};
    gunRotation = engine::Rotation::FromEulerDegrees(gunRotationVec);
    engine::SceneObject* gun = GunOf(object());
    if (!gun) return;
    // The gun is mirrored with the body, which turns its rotation the other
    // way round: facing left it takes the opposite angle to point along the
    // aim with its top up, as the player's gun does.
    gun->SetRotation(gunScale ? gunRotation : engine::Rotation::FromEulerDegrees({0, 0, gunFix - gunAngle}));
}

template <class Kind>
void EnemyKind<Kind>::Turn() {
    float w = gunRotation2.w;
    if (w < kFacingW && gunScale) {
        gunFix = 180;
        Mirror();
        gunScale = false;
    }
    if (w > kFacingW && !gunScale) {
        gunFix = 0;
        Mirror();
        gunScale = true;
    }
}

template <class Kind>
void EnemyKind<Kind>::Mirror() {
    engine::Vec3 scale = object().Scale();
    object().SetScale({-scale.x, scale.y, 0});
}

template <class Kind>
void EnemyKind<Kind>::Shoot() {
    shootTime += engine().DeltaTime();
    if (shootTime + kTimerSlack < shootTimeDelay) return;
    // Out of sight the timer keeps running, so the enemy fires as soon as the
    // player shows again.
    if (!raycast.object->CompareTag(tag::Player)) return;
    engine::Vec2 aim = raycast.point;
    const world::EnemyKindTuning& kind = Tuned();
    if (kind.shot == world::ShotPattern::Pellets) {
        PelletShot(aim);
    } else {
        SingleShot(aim);
        if (kind.shot == world::ShotPattern::Burst) StartRoutine(Burst(kind.burstGap));
    }
    shootTime = 0;
}

template <class Kind>
engine::SceneObject* EnemyKind<Kind>::MakeBullet(engine::Vec2 aim) {
    engine::SceneObject* muzzle = MuzzleOf(object());
    if (!bullet || !muzzle) return nullptr;
    engine::SceneObject& shot = engine().Instantiate(bullet, muzzle->Position(), engine::Rotation::Identity());
    bulletObj = shot.ref();
    if (auto* trailRenderer = shot.Get<engine::TrailRenderer>()) trailRenderer->material = trail;
    // Measured from the enemy's centre, not from the muzzle.
    engine::Vec2 direction = (aim - object().Position().xy()).Normalized();
    Push(shot, direction * world::Tuning::Current().enemyBulletForce);
    return &shot;
}

template <class Kind>
void EnemyKind<Kind>::Recoil(engine::Vec2 aim) {
    engine::Vec2 away = (object().Position().xy() - aim).Normalized();
    Push(object(), away * Tuned().recoil);
}

template <class Kind>
void EnemyKind<Kind>::ArmBullet(engine::SceneObject* shot) {
    if (!shot) return;
    if (auto* controller = shot->Get<BulletController>()) controller->EnemieGun(gunS);
}

template <class Kind>
void EnemyKind<Kind>::SingleShot(engine::Vec2 aim) {
    engine::SceneObject* shot = MakeBullet(aim);
    Recoil(aim);
    ArmBullet(shot);
    if (shot) engine().Remove(*shot, world::Tuning::Current().enemyBulletLife);
}

template <class Kind>
void EnemyKind<Kind>::PelletShot(engine::Vec2 aim) {
    // Three pellets tilted by an upward push (downward for negative values),
    // drawn between the bounds with the first included: 302..400, -400..-300
    // and -500..500. They end only on contact.
    const int spreadBounds[3][2] = {{400, 301}, {-300, -401}, {500, -501}};
    for (auto& bounds : spreadBounds) {
        engine::SceneObject* pellet = MakeBullet(aim);
        int spread = engine().random().Range(bounds[0], bounds[1]);
        if (pellet) Push(*pellet, {0, float(spread)});
        ArmBullet(pellet);
    }
    // The fourth flies straight and carries the one recoil of the blast.
    SingleShot(aim);
}

template <class Kind>
engine::Routine EnemyKind<Kind>::Burst(double gap) {
    for (int followUp = 0; followUp < 2; ++followUp) {
        co_await engine::Wait(gap);
        // Follow-ups aim where the ray last met something, the player or not.
        SingleShot(raycast.point);
        shootTime = 0;
    }
}

template <class Kind>
void EnemyKind<Kind>::EnemieMovement() {
    engine::Vec3 position = object().Position();
    playerEnemieVec = (player->Position() - position).Normalized();
    engine::Vec3 step = engine::Vec3{playerEnemieVec.x, 0, 0} * engine().DeltaTime() * Tuned().walkSpeed;
    object().SetPosition(position + step);
}

template <class Kind>
void EnemyKind<Kind>::TriggerContact(const engine::Contact& contact) {
    engine::SceneObject* touched = contact.otherCollider ? &contact.otherCollider->object() : contact.other;
    if (!touched) return;
    if (touched->CompareTag(tag::Explosion)) {
        EnemieHit(world::Tuning::Current().explosionEnemyDamage);
    } else if (touched->CompareTag(tag::EnemieJump)) {
        Push(object(), {0, Tuned().jumpForce});
    }
}

template <class Kind>
void EnemyKind<Kind>::EnemieHit(int hit) {
    if (dead_) return;
    hp -= hit;
    if (audioSource) audioSource->Play();
    if (hp <= 0)
        DeathSteps();
    else
        combat_effects::EnemyHit(engine(), object().Position().xy());
    StartRoutine(HitParticle());
}

template <class Kind>
void EnemyKind<Kind>::DeathSteps() {
    dead_ = true;
    const world::EnemyKindTuning& kind = Tuned();
    if (player)
        if (auto* playerController = player->template Get<PlayerController>()) playerController->scoreUp(kind.score);
    engine::Vec3 position = object().Position();
    combat_effects::EnemyKilled(engine(), position.xy(), world::kEnemyKinds[Kind::kIndex].burstColor, kind.score);
    engine::SceneObject* burst = nullptr;
    if (deathParticle) burst = &engine().Instantiate(deathParticle, position, engine::Rotation::Identity());
    if (coin) {
        engine::SceneObject& dropped = engine().Instantiate(coin, position, engine::Rotation::Identity());
        engine::SceneObject* holder = dropped.Child(0);
        engine::SceneObject* labelObject = holder ? holder->Child(0) : nullptr;
        if (auto* label = labelObject ? labelObject->Get<engine::Label>() : nullptr)
            label->SetText(std::to_string(kind.coin));
    }
    if (burst) engine().Remove(*burst, kDeathBurstLife);
    engine().Remove(object());
}

template <class Kind>
engine::Routine EnemyKind<Kind>::HitParticle() {
    if (auto* sprite = object().template Get<engine::SpriteRenderer>()) sprite->color = kHitTint;
    co_await engine::Wait(kHitFlash);
    if (auto* sprite = object().template Get<engine::SpriteRenderer>()) sprite->color = engine::Color::White();
}

template class EnemyKind<KindA>;
template class EnemyKind<KindB>;
template class EnemyKind<KindC>;
template class EnemyKind<KindD>;

}  // namespace game
