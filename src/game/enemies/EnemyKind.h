#pragma once
// The behaviour shared by the four enemy kinds: each physics step it looks for
// the player with a sight ray, turns itself and its gun toward what the ray
// met, fires when the ray meets the player and its shot timer has run out,
// and walks toward the player. It jumps in jump zones, flashes when hit and,
// on death, gives the player its score and leaves a coin.
//
// The kinds differ in their numbers (the tuning table, under their tag) and
// in the shape of their gun picture setting (EnemyKindTraits.h); each kind
// is its own class deriving from EnemyKind<Traits>, instantiated in
// EnemyKind.cpp.
#include <string>

#include "engine/audio/SoundSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/TrailRenderer.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyKindTraits.h"
#include "world/Tuning.h"

namespace game {

template <class Kind>
class EnemyKind : public Enemy, public Kind::GunPictures {
public:
    engine::Ref<engine::SoundSource> audioSource;
    int hp = Tuned().health;
    int gunInt = 0;
    float shootTime = 0;
    float gunAngle = 0;
    float gunFix = 0;
    float shootTimeDelay = 0;
    std::string gunS;
    bool gunScale = true;
    engine::Template bullet;
    engine::Template deathParticle;
    engine::Template coin;
    engine::ObjectRef player;
    engine::ObjectRef bulletObj;
    // The gun picture setting (`guns` or `gun`) comes from Kind::GunPictures.
    engine::Vec3 rayPlayerVec{};
    engine::Vec3 gunRotationVec{};
    engine::Vec3 gunRotationVec2{};
    engine::Vec3 playerEnemieVec{};
    engine::Rotation gunRotation{};
    engine::Rotation gunRotation2{};
    engine::RayHit raycast{};
    engine::LayerMask layer{};
    engine::Material trail{};

    // Takes `hit` points of damage; at 0 or below the enemy dies.
    void EnemieHit(int hit) override;

    // The kind's numbers in the tuning table.
    static const world::EnemyKindTuning& Tuned() { return world::Tuning::Current().enemies[Kind::kIndex]; }

    void StartUp() override;
    void PhysicsStep() override;
    void TriggerContact(const engine::Contact& contact) override;

    // The scene fields, in the order every kind declares them.
    template <class Self>
    static void DeclareFields(engine::Declaration<Self>& d) {
        d.Field("bullet", &Self::bullet);
        d.Field("deathParticle", &Self::deathParticle);
        d.Field("coin", &Self::coin);
        Kind::GunPictures::DeclarePictures(d);
        d.Field("layer", &Self::layer);
        d.Field("trail", &Self::trail);
    }

private:
    void LookPlayer();
    void Turn();
    void AimGun();
    void Mirror();
    void Shoot();
    void EnemieMovement();
    void DeathSteps();

    // One bullet toward the aim point, with the enemy's trail and weapon.
    engine::SceneObject* MakeBullet(engine::Vec2 aim);
    void Recoil(engine::Vec2 aim);
    void ArmBullet(engine::SceneObject* shot);
    void SingleShot(engine::Vec2 aim);
    void PelletShot(engine::Vec2 aim);

    engine::Routine HitParticle();
    engine::Routine Burst(double gap);

    // Set once the death steps have run: the enemy is leaving at the end of
    // this frame and further hits must not score or drop coins again.
    bool dead_ = false;
};

}  // namespace game
