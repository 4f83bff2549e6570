/*
 * Turns what is around the player into stick positions, one call per frame. Each call looks for
 * enemies, pick-ups and bullets, picks a run direction by priority, bends it back from the walls,
 * and then decides on jumping, slow motion and aim. Jump and stuck checks use the final run value,
 * so they have to come after it is settled. A few counters carry over between calls, so timings
 * such as the jump hold are counted in calls, not seconds.
 */
#include "tools/pilots/BasicPilot.h"

#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "world/WorldContract.h"

namespace tools {

namespace contract = world::contract;
using engine::Vec2;

namespace {

constexpr std::string_view kEnemyTags[] = {contract::tag::Enemie, contract::tag::EnemieB, contract::tag::EnemieC,
                                           contract::tag::EnemieD};

struct Seen {
    Vec2 position;
    float distance;
};

}  // namespace

Sticks BasicPilot::Steer(engine::Engine& e) {
    Sticks out;
    auto* player = e.FindWithTag(contract::tag::Player);
    if (!player) return out;
    Vec2 p = player->Position().xy();
    auto& physics = e.physics();
    const engine::LayerMask walls = engine::LayerMask::Of(contract::layer::Environment);

    // Only the environment layer blocks sight, so one enemy doesn't hide another. A target almost
    // on top of the player counts as seen, as there is hardly a direction to cast along.
    auto visible = [&](Vec2 target) {
        Vec2 d = target - p;
        float dist = d.Length();
        if (dist < 0.01f) return true;
        engine::RayHit hit = physics.Raycast(p, d, dist, walls);
        return !hit;
    };

    // Enemies on screen, nearest first in sight.
    Seen nearest{{}, std::numeric_limits<float>::max()};
    // The largest float means none found. This is kept apart from nearest because running reacts
    // to enemies behind walls too, while firing needs a clear line.
    Seen nearestVisible{{}, std::numeric_limits<float>::max()};
    int close = 0;
    for (auto tag : kEnemyTags) {
        e.ForEachWithTag(tag, [&](const engine::SceneObject& enemy) {
            Vec2 q = enemy.Position().xy();
            float d = (q - p).Length();
            if (d < 7) ++close;
            if (d < nearest.distance) nearest = {q, d};
            // The distance is tested first, so a ray is cast only for an enemy that could become
            // the new target.
            if (d < nearestVisible.distance && visible(q)) nearestVisible = {q, d};
        });
    }
    bool haveEnemy = nearest.distance < std::numeric_limits<float>::max();
    bool haveTarget = nearestVisible.distance < std::numeric_limits<float>::max();

    // Pick-ups worth walking to.
    Seen pickup{{}, std::numeric_limits<float>::max()};
    for (auto tag : {contract::tag::Coin, contract::tag::GunBox}) {
        e.ForEachWithTag(tag, [&](const engine::SceneObject& o) {
            Vec2 q = o.Position().xy();
            float d = (q - p).Length();
            if (d < pickup.distance && q.y > -9) pickup = {q, d};
        });
    }
    bool havePickup = pickup.distance < 14;

    // Enemy bullets coming close.
    bool danger = false;
    e.ForEachObject([&](const engine::SceneObject& o) {
        if (!danger && o.layer() == contract::layer::EnemyBullet && o.IsActive() &&
            (o.Position().xy() - p).Length() < 2.2f)
            danger = true;
    });

    // Running: keep a fighting distance, otherwise collect, otherwise roam.
    float h = 0;
    // The first match wins: backing off from an enemy within 3.5 beats a pick-up, and a pick-up
    // within 14 is fetched only while no enemy is within 5.
    if (haveEnemy && nearest.distance < 3.5f) {
        h = nearest.position.x > p.x ? -1.f : 1.f;
    } else if (havePickup && (!haveEnemy || nearest.distance > 5)) {
        float dx = pickup.position.x - p.x;
        // Within 0.3 to either side the stick rests, or the player would run back and forth over
        // the pick-up.
        h = std::fabs(dx) > 0.3f ? (dx > 0 ? 1.f : -1.f) : 0.f;
    } else if (haveEnemy && nearest.distance > 9) {
        h = nearest.position.x > p.x ? 0.7f : -0.7f;
    } else {
        // The counter runs down only in frames spent roaming, so a roam that was broken off goes
        // on in its old direction.
        if (--wanderFrames_ <= 0) {
            wanderDir_ = random_.Range(0, 2) == 0 ? -1.f : 1.f;
            wanderFrames_ = random_.Range(40, 120);
        }
        h = 0.4f * wanderDir_;
    }
    // Stay inside the arena's walls.
    if (p.x > 12.5f && h > 0) h = -0.5f;
    if (p.x < -12.5f && h < 0) h = 0.5f;

    // Jumping: when stuck against something, when a pick-up is above, to
    // dodge bullets, and over a gap in the floor ahead.
    stuckFrames_ = (std::fabs(h) > 0.3f && std::fabs(p.x - lastX_) < 0.005f) ? stuckFrames_ + 1 : 0;
    lastX_ = p.x;
    bool gapAhead = false;
    if (std::fabs(h) > 0.3f) {
        Vec2 ahead{p.x + (h > 0 ? 1.5f : -1.5f), p.y};
        // No floor within 8 units below a point 1.5 ahead counts as a gap.
        gapAhead = !physics.Raycast(ahead, {0, -1}, 8, walls);
    }
    bool pickupAbove = havePickup && pickup.position.y > p.y + 1.5f && std::fabs(pickup.position.x - p.x) < 2.5f;
    // One trigger holds the stick up for 50 calls, this one included. New triggers are ignored
    // until the hold has run out.
    if (jumpHold_ == 0 && (stuckFrames_ > 10 || pickupAbove || danger || gapAhead)) jumpHold_ = 50;

    float v = 0;
    if (jumpHold_ > 0) {
        --jumpHold_;
        v = 1;
    } else if (close >= 3) {
        v = -1;  // a crowd: slow time
    }
    out.left = {h, v};

    // Aim and fire at the nearest enemy in sight; otherwise rest the stick.
    if (haveTarget) out.right = (nearestVisible.position - p).Normalized();
    return out;
}

}  // namespace tools
