#pragma once
// What every enemy kind answers to, whatever its kind: bullets and the
// player reach an enemy through this.
#include "engine/core/Behaviour.h"

namespace game {

class Enemy : public engine::Behaviour {
public:
    // Takes `hit` points of damage; at 0 or below the enemy dies.
    virtual void EnemieHit(int hit) = 0;
};

}  // namespace game
