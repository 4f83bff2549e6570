#pragma once
// What a hit, a kill, an explosion and a wound look like, added to the
// engine's drawn-only effect list. Called at the moment each happens; none of
// them touches the simulation.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {
class Engine;
}

namespace game::combat_effects {

// A hit that leaves the enemy standing: a small white flash with sparks.
void EnemyHit(engine::Engine& engine, engine::Vec2 at);
// A kill: a burst in the enemy's colour (0xRRGGBB) and its score rising.
void EnemyKilled(engine::Engine& engine, engine::Vec2 at, uint32_t rgb, int score);
// A blast: a bright ring the size of the explosion, a flash and debris.
void Explosion(engine::Engine& engine, engine::Vec2 at);
// The player takes `damage`: a red flash on it and a red pulse at the screen's edges.
void PlayerHurt(engine::Engine& engine, engine::Vec2 at, int damage);

}  // namespace game::combat_effects
