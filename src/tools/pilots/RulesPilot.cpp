#include "tools/pilots/RulesPilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

namespace tools {

namespace contract = world::contract;
using engine::LayerMask;
using engine::Vec2;

namespace {

constexpr std::string_view kEnemyTags[] = {contract::tag::Enemie, contract::tag::EnemieB, contract::tag::EnemieC,
                                           contract::tag::EnemieD};
// Rough threat of each kind, for which to shoot first.
constexpr float kKindThreat[] = {1.0f, 1.3f, 1.3f, 1.6f};
// Below this a fall has left the arena; a floor must be well above it.
constexpr float kSafeFloorHeight = -8.5f;
constexpr float kRunSpeed = 7;           // units a second at full stick
constexpr float kLookAhead = 0.3f;       // seconds of running checked for floor
constexpr float kBulletSpeed = 40;       // units a second, the player's shot
constexpr float kExplosionReach = 3.2f;  // an explosive shot's blast, with room
constexpr float kPlayerHalfHeight = 0.5f;

float Sign(float v) {
    return v > 0 ? 1.f : v < 0 ? -1.f : 0.f;
}

}  // namespace

Sticks RulesPilot::Steer(engine::Engine& e) {
    Sticks out;
    auto* player = e.FindWithTag(contract::tag::Player);
    if (!player) return out;
    const Vec2 p = player->Position().xy();
    auto& physics = e.physics();
    const LayerMask walls = LayerMask::Of(contract::layer::Environment);

    // A floor under (x, y) that catches a fall before it leaves the arena.
    auto floorUnder = [&](float x, float y) {
        engine::RayHit hit = physics.Raycast({x, y}, {0, -1}, y - kSafeFloorHeight, walls);
        return bool(hit);
    };
    engine::RayHit below = physics.Raycast(p, {0, -1}, kPlayerHalfHeight + 0.35f, walls);
    const bool grounded = bool(below);
    auto visible = [&](Vec2 target) {
        Vec2 d = target - p;
        float dist = d.Length();
        return dist < 0.01f || !physics.Raycast(p, d, dist, walls);
    };

    std::unordered_map<uint64_t, Vec2> seenNow;
    auto moveOf = [&](const engine::SceneObject& o, Vec2 now) {
        seenNow[o.id()] = now;
        auto it = lastSeen_.find(o.id());
        return it == lastSeen_.end() ? Vec2{} : now - it->second;
    };

    // Enemies: the best target in sight, and how crowded it is.
    struct Target {
        Vec2 aim;
        float priority = std::numeric_limits<float>::max();
        float distance = 0;
    } target;
    float nearestDistance = std::numeric_limits<float>::max();
    Vec2 nearest{};
    int close = 0;
    for (size_t k = 0; k < std::size(kEnemyTags); ++k) {
        for (auto* enemy : e.FindAllWithTag(kEnemyTags[k])) {
            Vec2 q = enemy->Position().xy();
            Vec2 step = moveOf(*enemy, q);
            float d = (q - p).Length();
            if (d < 6) ++close;
            if (d < nearestDistance) nearestDistance = d, nearest = q;
            float priority = d / kKindThreat[k];
            if (priority < target.priority && visible(q)) {
                // Lead it by the time the shot takes to get there.
                float frames = d / kBulletSpeed / std::max(e.DeltaTime(), 1e-4f);
                target = {q + step * std::min(frames, 30.f), priority, d};
            }
        }
    }
    const bool haveEnemy = nearestDistance < std::numeric_limits<float>::max();
    const bool haveTarget = target.priority < std::numeric_limits<float>::max();

    // Enemy bullets whose line passes close within the next half second.
    bool threat = false, threatLow = false, threatSoon = false;
    for (auto* o : e.AllObjects()) {
        if (o->layer() != contract::layer::EnemyBullet || !o->IsActive()) continue;
        Vec2 b = o->Position().xy();
        Vec2 u = moveOf(*o, b);
        float speed2 = u.x * u.x + u.y * u.y;
        if (speed2 < 1e-8f) continue;
        Vec2 r = b - p;
        float t = -(r.x * u.x + r.y * u.y) / speed2;  // frames to the closest point
        if (t < 0 || t > 30) continue;
        Vec2 closest = r + u * t;
        if (closest.Length() > 0.9f) continue;
        threat = true;
        threatLow = threatLow || std::fabs(u.y) < std::fabs(u.x);  // flying level: jump over it
        threatSoon = threatSoon || t < 8;
    }

    // Pick-ups in reach on a safe floor.
    Vec2 pickup{};
    float pickupDistance = std::numeric_limits<float>::max();
    for (auto tag : {contract::tag::Coin, contract::tag::GunBox}) {
        for (auto* o : e.FindAllWithTag(tag)) {
            Vec2 q = o->Position().xy();
            float d = (q - p).Length();
            if (d < pickupDistance && q.y > kSafeFloorHeight + 1 && floorUnder(q.x, q.y + 0.2f))
                pickup = q, pickupDistance = d;
        }
    }
    const bool havePickup = pickupDistance < 14;

    const bool explosive = world::ProgressStore::ReadText(contract::key::CurrentBullet) ==
                           contract::stored::explosionBullet;
    // Running: room from the nearest enemy (more with explosive shots),
    // otherwise collect, otherwise close in, otherwise roam.
    const float keepAway = explosive ? kExplosionReach + 1 : 3.5f;
    float h = 0;
    if (haveEnemy && nearestDistance < keepAway) {
        h = nearest.x > p.x ? -1.f : 1.f;
    } else if (havePickup && (!haveEnemy || nearestDistance > 5)) {
        float dx = pickup.x - p.x;
        h = std::fabs(dx) > 0.3f ? Sign(dx) : 0.f;
    } else if (haveEnemy && nearestDistance > 9) {
        h = nearest.x > p.x ? 0.8f : -0.8f;
    } else {
        if (--wanderFrames_ <= 0) {
            wanderDir_ = random_.Range(0, 2) == 0 ? -1.f : 1.f;
            wanderFrames_ = random_.Range(40, 120);
        }
        h = 0.5f * wanderDir_;
    }
    // A duck bomb goes off at any bullet, the enemies' too: keep clear of one.
    for (auto* duck : e.FindAllWithTag(contract::tag::Duck)) {
        Vec2 q = duck->Position().xy() - p;
        if (q.Length() < kExplosionReach + 0.5f) h = q.x > 0 ? -1.f : 1.f;
    }
    if (p.x > 12.5f && h > 0) h = -0.5f;
    if (p.x < -12.5f && h < 0) h = 0.5f;

    // The pit guard: over no floor, steer to the nearest x that has one;
    // never run toward a stretch without.
    if (!floorUnder(p.x, p.y)) {
        float best = 0;
        for (float dx = 0.5f; dx < 10 && best == 0; dx += 0.5f) {
            if (floorUnder(p.x - dx, p.y)) best = -1;
            if (floorUnder(p.x + dx, p.y)) best = best ? best : 1;
        }
        h = best;
    } else if (h != 0 && !floorUnder(p.x + h * kRunSpeed * kLookAhead, p.y)) {
        // Stop at the edge; away from it if something is pushing us there.
        h = haveEnemy && nearestDistance < keepAway ? 0.f : -0.3f * Sign(h);
    }

    // Jumping: over a bullet flying level, onto a pick-up above, or free of
    // a wall in the way, only where the landing has a floor.
    stuckFrames_ = (std::fabs(h) > 0.3f && std::fabs(p.x - lastX_) < 0.005f) ? stuckFrames_ + 1 : 0;
    lastX_ = p.x;
    bool pickupAbove = havePickup && pickup.y > p.y + 1.5f && std::fabs(pickup.x - p.x) < 2.5f;
    bool wantJump = (threat && threatLow) || pickupAbove || stuckFrames_ > 10;
    if (jumpRest_ > 0) --jumpRest_;
    if (wantJump && grounded && jumpRest_ == 0 && jumpPulse_ == 0) {
        float landing = p.x + h * kRunSpeed * 0.8f;  // about the time in the air
        if (floorUnder(landing, p.y) && floorUnder(p.x + h * kRunSpeed * 0.4f, p.y)) {
            jumpPulse_ = 2;
            jumpRest_ = 20;
        }
    }
    float v = 0;
    if (jumpPulse_ > 0) {
        // Just past half-way up: the jump starts, and the run keeps most of its speed.
        --jumpPulse_;
        v = 0.53f;
        h *= 0.84f;
    } else if ((threat && threatSoon && !grounded) || close >= 3) {
        v = -1;  // slow time
    } else if (threat && !threatLow) {
        // A bullet falling on us: step out of its line.
        h = h == 0 ? (random_.Range(0, 2) ? 1.f : -1.f) : h;
    }
    out.left = {h, v};

    // Firing: not through a duck bomb beside us, not an explosive shot into
    // anything close (walls included).
    if (haveTarget) {
        Vec2 d = target.aim - p;
        if (d.Length() > 1e-3f) {
            Vec2 dir = d.Normalized();
            bool hold = false;
            for (auto* duck : e.FindAllWithTag(contract::tag::Duck)) {
                Vec2 q = duck->Position().xy() - p;
                float along = q.x * dir.x + q.y * dir.y;
                float across = std::fabs(q.x * dir.y - q.y * dir.x);
                if (along > 0 && along < target.distance && across < 1.2f && q.Length() < 5) hold = true;
            }
            if (explosive) {
                engine::RayHit first = physics.Raycast(p, dir, kExplosionReach, walls);
                if (first || target.distance < kExplosionReach) hold = true;
            }
            // Aimed but held under half-way: the gun turns without firing.
            out.right = hold ? dir * 0.3f : dir;
        }
    }
    lastSeen_ = std::move(seenNow);
    return out;
}

}  // namespace tools
