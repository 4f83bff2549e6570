/*
 * Tints an object's sprite on a timer and then removes the object.
 */
#include "game/enemies/BlinkAndVanish.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

namespace {

constexpr int kBlinks = 5;
constexpr double kHalfBlink = 0.5;
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};

// An object without a sprite is left as it is, but still runs its full time.
void Tint(engine::SceneObject* object, engine::Color color) {
    if (auto* sprite = object->Get<engine::SpriteRenderer>()) sprite->color = color;
}

}  // namespace

// Removal comes waitSeconds + 5 seconds after the start: five blinks of two half seconds.
engine::Routine BlinkAndVanish(engine::SceneObject* object, double waitSeconds) {
    co_await engine::Wait(waitSeconds);
    for (int blink = 0; blink < kBlinks; ++blink) {
        Tint(object, kGrey);
        co_await engine::Wait(kHalfBlink);
        Tint(object, engine::Color::White());
        co_await engine::Wait(kHalfBlink);
    }
    object->engine().Remove(*object);
}

}  // namespace game
