/*
 * Turns combat moments into flashes, bursts, rings, text and screen pulses on the engine's effect
 * list. Each function only adds entries at the given point and returns, keeping nothing between
 * calls.
 */
#include "game/effects/CombatEffects.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/EffectList.h"

namespace game::combat_effects {

namespace {

// Splits 0xRRGGBB into channels from 0 to 1, always opaque: 0xFF8000 gives red 1, green 128 / 255,
// about 0.5, and blue 0. Bits above the lowest 24 are ignored.
engine::Color FromRgb(uint32_t rgb) {
    return {float((rgb >> 16) & 0xff) / 255.f, float((rgb >> 8) & 0xff) / 255.f, float(rgb & 0xff) / 255.f, 1};
}

const engine::Color kSpark{1, 0.95f, 0.75f, 0.9f};
const engine::Color kScoreInk{1, 0.86f, 0.25f, 1};
const engine::Color kBlast{1, 0.6f, 0.15f, 1};
const engine::Color kWound{1, 0.25f, 0.2f, 0.85f};

// The explosion's trigger is about this wide: the ring shows what it reaches.
constexpr float kBlastRadius = 2.2f;

}  // namespace

void EnemyHit(engine::Engine& engine, engine::Vec2 at) {
    engine.effects().Flash(at, kSpark, 0.45f);
}

void EnemyKilled(engine::Engine& engine, engine::Vec2 at, uint32_t rgb, int score) {
    engine::EffectList& effects = engine.effects();
    effects.Flash(at, kSpark, 0.7f);
    effects.Burst(at, FromRgb(rgb), 12, 7);
    effects.FloatingText(at + engine::Vec2{0, 0.6f}, "+" + std::to_string(score), kScoreInk, 0.55f);
}

void Explosion(engine::Engine& engine, engine::Vec2 at) {
    engine::EffectList& effects = engine.effects();
    effects.Shockwave(at, kBlast, kBlastRadius, 0.35);
    effects.Flash(at, engine::Color{1, 0.9f, 0.5f, 1}, 1.2f);
    effects.Burst(at, kBlast, 16, 10);
}

// The pulse grows by 1/40 for each point of damage: 10 gives 0.6, and from 26 up it stays at 1.
void PlayerHurt(engine::Engine& engine, engine::Vec2 at, int damage) {
    engine::EffectList& effects = engine.effects();
    effects.Flash(at, kWound, 0.5f);
    // A graze shows, a heavy hit shows more.
    effects.HurtPulse(std::clamp(0.35f + float(damage) / 40.f, 0.35f, 1.f), 0.35);
}

}  // namespace game::combat_effects
