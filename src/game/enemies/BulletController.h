#pragma once
// Every bullet in the arena, the player's and the enemies': decides what a
// touch does (end on the walls, hurt the player or an enemy, set off a duck,
// explode) and carries the damage of the weapon that fired it.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace game {

class BulletController final : public engine::Behaviour {
public:
    engine::Template hitParticle;
    engine::Template explosion;
    engine::ObjectRef particle;
    int enemieHit = 0;
    int playerHit = 0;
    // True on the player's bullets: they hit enemies and never the player.
    bool playerControl = false;
    bool explosionBullet = false;

    // Sets the damage this bullet deals to the player from the enemy's weapon.
    void EnemieGun(std::string gunS);
    // Makes this bullet explode where it ends.
    void PlayerExplosionBullet();

    void StartUp() override;
    void FrameUpdate() override;
    void TriggerContact(const engine::Contact& contact) override;

    static void Declare(engine::Declaration<BulletController>& d);

private:
    void RefreshDamage();
    void ImpactPuff();
    // The explosion sound, an explosion copy at `position` and a camera shake;
    // `removed` (a duck) goes between the copy and the shake.
    void ExplosionAt(engine::Vec3 position, engine::SceneObject* removed = nullptr);
    void HitEnemy(engine::SceneObject& enemy);
};

}  // namespace game
