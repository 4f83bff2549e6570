// One game second (60 frames, 50 physics steps) of arena 1 crowded with
// enemies and bullets, against bare Box2D doing the same work for the same
// bodies. The goal: the engine's physics-step phase (its sync with the scene
// and Box2D's step) within 1.15 times bare Box2D making and ending the same
// bodies, walking the same walkers and stepping; the whole simulation within
// 1.3 times that plus each walker's sight ray, cast by layer as the engine's
// are. A third bare side casts its rays through b2World::RayCast, which
// tests every fixture along the ray, for comparison.
//
// The arena's director is switched off, so the crowd is the bench's alone:
// each timed second starts from the crowd topped up to its size. The bare
// worlds start from copies of the engine's bodies at that moment, and make
// and end bodies step by step as the engine's second did (bullets fired,
// bullets ended on walls), read between the engine's frames outside the
// timed part; the counts at both ends are reported. Every crowd gets the
// same number of timed seconds. The engine's frame profile of the timed
// seconds is reported too (ms_<phase>, per game second).
//   bench_sim_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/RenderUpdate.h"
#include "game/GameComponents.h"
#include "game/director/GameController.h"
#include "game/enemies/EnemieCController.h"
#include "game/enemies/EnemieController.h"
#include "game/enemies/EnemieControllerB.h"
#include "game/enemies/EnemieDController.h"
#include "game/player/PlayerController.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/WorldContract.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerSecond = 60;
constexpr int kStepsPerSecond = 50;
constexpr float kStep = 0.02f;
constexpr double kBulletLife = 7;
constexpr float kSightLength = 1000;  // as the enemies' own
// Every tenth bullet is the player's: it kills what it meets, as in play.
constexpr int kPlayerBulletEvery = 10;
// Inside the walls of arena 1, above the ground.
constexpr float kLeft = -14.5f, kRight = 14.5f, kLow = -3, kHigh = 9.5f;

// Arena 1 after the menu's start-up, as the program enters it, with a player
// that never goes down (going down would clear the enemies away).
class CrowdedArena {
public:
    CrowdedArena(int enemies, int bullets) : enemies_(size_t(enemies)), bullets_(size_t(bullets)) {
        engine::Log::SetQuiet(true);
        world::ProgressStore::Reset();
        game::RegisterAllComponents(registry_);
        scenes_ = std::make_unique<world::SceneLibrary>(registry_, world::FindAssetsDir());
        scenes_->InstallInto(engine_);
        engine_.AddFrameEndHook(engine::UpdateRenderState);
        engine_.AddFrameEndHook([](engine::Engine&) { world::ProgressStore::Commit(); });
        ok_ = engine_.LoadSceneNow(world::contract::kMenuScene);
        engine_.RunFrame(kFrame);
        ok_ = ok_ && engine_.LoadSceneNow(world::contract::kFirstArena);
        if (!ok_) return;
        // Off before its first frame: the crowd is the bench's alone.
        for (engine::SceneObject* o : engine_.AllObjects())
            if (auto* d = o->Get<game::GameController>()) director_ = d;
        if (director_) director_->SetEnabled(false);
        engine_.RunFrame(kFrame);
        for (engine::SceneObject* o : engine_.AllObjects()) arenaObjects_ = std::max(arenaObjects_, o->id());
        if (engine::SceneObject* p = engine_.FindWithTag(world::contract::tag::Player))
            player_ = p->Get<game::PlayerController>();
        ok_ = director_ && player_ && director_->enemie && player_->bullet;
    }

    bool ok() const { return ok_; }
    engine::Engine& engine() { return engine_; }

    // Brings the crowd back to its size and the world in line with it: what
    // the last second left behind (shots that end only on contact, coins,
    // puffs) leaves at the end of the next frame, and the fallen come back.
    void TopUp() {
        player_->spawnProtect = true;
        std::unordered_set<const engine::SceneObject*> crowd;
        for (const auto& r : enemies_)
            if (r) crowd.insert(r.get());
        for (const auto& r : bullets_)
            if (r) crowd.insert(r.get());
        for (engine::SceneObject* o : engine_.AllObjects())
            if (o->id() > arenaObjects_ && !o->parent() && !o->removalPending() && !crowd.count(o)) engine_.Remove(*o);
        const engine::Template kinds[] = {director_->enemie, director_->enemieB, director_->enemieC,
                                          director_->enemieD};
        for (size_t i = 0; i < enemies_.size(); ++i) {
            if (enemies_[i]) continue;
            engine::SceneObject& e = engine_.Instantiate(kinds[i % 4], SpreadPoint(i, enemies_.size()),
                                                         engine::Rotation::Identity());
            enemies_[i] = e.ref();
            if (!enemyBullet_)
                if (auto* c = e.Get<game::EnemieController>()) enemyBullet_ = c->bullet;
        }
        for (size_t i = 0; i < bullets_.size(); ++i) {
            if (bullets_[i]) continue;
            const engine::Template& t = i % kPlayerBulletEvery == 0 ? player_->bullet : enemyBullet_;
            if (!t) continue;
            engine::SceneObject& b = engine_.Instantiate(t, RandomPoint(), engine::Rotation::Identity());
            float angle = float(unit_(random_)) * 3.14159265f;
            if (auto* body = b.Get<engine::RigidBody>()) body->SetVelocity({3 * std::cos(angle), 3 * std::sin(angle)});
            engine_.Remove(b, kBulletLife);
            bullets_[i] = b.ref();
        }
        // A ray brings Box2D in line with the scene, so new bodies exist now.
        engine_.physics().Raycast({0, 0}, {1, 0}, 1e-3f, engine::LayerMask::All());
    }

    size_t LiveEnemies() const {
        size_t n = 0;
        for (const auto& e : enemies_) n += bool(e);
        return n;
    }

private:
    // A grid over the arena, so that enemies land on the ground, the ledges
    // and the middle platform.
    static engine::Vec3 SpreadPoint(size_t i, size_t count) {
        size_t columns = size_t(std::ceil(std::sqrt(double(count) * 2.5)));
        size_t rows = (count + columns - 1) / columns;
        float x = kLeft + (kRight - kLeft) * (float(i % columns) + 0.5f) / float(columns);
        float y = kLow + (kHigh - kLow) * (float(i / columns) + 0.5f) / float(rows);
        return {x, y, 0};
    }
    engine::Vec3 RandomPoint() {
        float x = kLeft + (kRight - kLeft) * float(unit_(random_) * 0.5 + 0.5);
        float y = kLow + (kHigh - kLow) * float(unit_(random_) * 0.5 + 0.5);
        return {x, y, 0};
    }

    engine::ComponentRegistry registry_;
    engine::Engine engine_{7};
    std::unique_ptr<world::SceneLibrary> scenes_;
    game::GameController* director_ = nullptr;
    game::PlayerController* player_ = nullptr;
    engine::Template enemyBullet_;
    uint64_t arenaObjects_ = 0;  // ids up to this one are the arena's own
    std::vector<engine::ObjectRef> enemies_;
    std::vector<engine::ObjectRef> bullets_;
    std::mt19937 random_{11};
    std::uniform_real_distribution<double> unit_{-1, 1};
    bool ok_ = false;
};

// ---- the same bodies on bare Box2D ----

class QueueOnly : public b2ContactListener {
public:
    void BeginContact(b2Contact* c) override { begun.emplace_back(c->GetFixtureA(), c->GetFixtureB()); }
    std::vector<std::pair<b2Fixture*, b2Fixture*>> begun;
};

// Box2D's own filter bits: the arena uses ten layers, well inside its sixteen.
uint16_t BareLayers(engine::LayerMask mask) {
    uint16_t bits = 0;
    for (int layer = 0; layer < 16; ++layer)
        if (mask.Contains(layer)) bits |= uint16_t(1u << layer);
    return bits;
}

engine::LayerMask SightOf(const engine::SceneObject& enemy) {
    if (auto* a = enemy.Get<game::EnemieController>()) return a->layer;
    if (auto* b = enemy.Get<game::EnemieControllerB>()) return b->layer;
    if (auto* c = enemy.Get<game::EnemieCController>()) return c->layer;
    if (auto* d = enemy.Get<game::EnemieDController>()) return d->layer;
    return {};
}

b2Filter LayerFilter(const engine::PhysicsWorld& physics, int layer) {
    b2Filter f;
    f.categoryBits = uint16_t(1u << (layer & 15));
    f.maskBits = 0;
    for (int other = 0; other < 16; ++other)
        if (physics.LayersCollide(layer, other)) f.maskBits |= uint16_t(1u << other);
    return f;
}

// Box2D 2.4 gives a fixture's user data only through a mutable fixture.
const engine::Collider* ColliderOf(const b2Fixture& f) {
    return reinterpret_cast<const engine::Collider*>(const_cast<b2Fixture&>(f).GetUserData().pointer);
}

// A body across both worlds: the scene object of its first collider.
uint64_t KeyOf(const b2Body& b) {
    const b2Fixture* f = b.GetFixtureList();
    const engine::Collider* c = f ? ColliderOf(*f) : nullptr;
    return c ? c->object().id() : 0;
}

// Everything Box2D needs to make a body again, kept by value: the engine's
// own body may be gone by the time the bare world makes its copy.
struct BodyCopy {
    struct Fixture {
        std::variant<b2CircleShape, b2PolygonShape> shape;
        float friction, restitution, density;
        bool sensor;
        b2Filter filter;
    };
    uint64_t key = 0;
    b2BodyDef def;
    std::vector<Fixture> fixtures;
    b2MassData mass{};
    // What it does in the bare world's second: walks toward the player
    // (factor > 0) looking along its sight layers, or is the player.
    float walk = 0;
    uint16_t sight = 0;
    bool player = false;
};

BodyCopy CopyOf(const b2Body& b, const engine::PhysicsWorld& physics) {
    namespace tag = world::contract::tag;
    BodyCopy c;
    c.key = KeyOf(b);
    c.def.type = b.GetType();
    c.def.position = b.GetPosition();
    c.def.angle = b.GetAngle();
    c.def.linearVelocity = b.GetLinearVelocity();
    c.def.angularVelocity = b.GetAngularVelocity();
    c.def.linearDamping = b.GetLinearDamping();
    c.def.angularDamping = b.GetAngularDamping();
    c.def.awake = b.IsAwake();
    c.def.fixedRotation = b.IsFixedRotation();
    c.def.bullet = b.IsBullet();
    c.def.enabled = b.IsEnabled();
    c.def.gravityScale = b.GetGravityScale();
    for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
        BodyCopy::Fixture fc{b2CircleShape(), f->GetFriction(), f->GetRestitution(),
                             f->GetDensity(), f->IsSensor(),    {}};
        if (f->GetType() == b2Shape::e_circle)
            fc.shape = *static_cast<const b2CircleShape*>(f->GetShape());
        else if (f->GetType() == b2Shape::e_polygon)
            fc.shape = *static_cast<const b2PolygonShape*>(f->GetShape());
        else
            continue;  // the arena has only boxes and circles
        const engine::Collider* collider = ColliderOf(*f);
        fc.filter = LayerFilter(physics, collider ? collider->object().layer() : 0);
        c.fixtures.push_back(fc);
    }
    b.GetMassData(&c.mass);
    const b2Fixture* first = b.GetFixtureList();
    const engine::Collider* collider = first ? ColliderOf(*first) : nullptr;
    if (collider && b.GetType() == b2_dynamicBody) {
        const engine::SceneObject& o = collider->object();
        if (o.CompareTag(tag::Player))
            c.player = true;
        else if (o.CompareTag(tag::Enemie))
            c.walk = 4;
        else if (o.CompareTag(tag::EnemieB) || o.CompareTag(tag::EnemieC) || o.CompareTag(tag::EnemieD))
            c.walk = 6;
        if (c.walk > 0) c.sight = BareLayers(SightOf(o));
    }
    return c;
}

// The engine's bodies in the order it made them (Box2D lists the newest
// first): the broad phase's tree depends on the order of insertion.
std::vector<const b2Body*> BodiesInOrder(const engine::PhysicsWorld& physics) {
    auto& world = *static_cast<b2World*>(physics.rawWorld());
    std::vector<const b2Body*> made;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) made.push_back(b);
    std::reverse(made.begin(), made.end());
    return made;
}

// What changed in the engine's world over one frame with a physics step:
// bodies made (bullets fired) and bodies gone (bullets that ended).
struct StepChanges {
    std::vector<BodyCopy> made;
    std::vector<uint64_t> gone;
};

// Watches the engine's bodies frame by frame, outside the timed frames.
class BodyWatch {
public:
    explicit BodyWatch(const engine::PhysicsWorld& physics) : physics_(physics) {
        for (const b2Body* b : BodiesInOrder(physics_)) known_.insert(KeyOf(*b));
    }
    // Since the last call.
    StepChanges Changes() {
        StepChanges c;
        std::unordered_set<uint64_t> now;
        for (const b2Body* b : BodiesInOrder(physics_)) {
            uint64_t key = KeyOf(*b);
            now.insert(key);
            if (!known_.count(key)) c.made.push_back(CopyOf(*b, physics_));
        }
        for (uint64_t key : known_)
            if (!now.count(key)) c.gone.push_back(key);
        std::sort(c.gone.begin(), c.gone.end());
        known_ = std::move(now);
        return c;
    }

private:
    const engine::PhysicsWorld& physics_;
    std::unordered_set<uint64_t> known_;
};

// The nearest fixture on the ray's layers through the world's own ray cast,
// which tests every fixture's shape along the ray before its layer.
class NearestOnLayers : public b2RayCastCallback {
public:
    explicit NearestOnLayers(uint16_t layers) : layers_(layers) {}
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        if (!(f->GetFilterData().categoryBits & layers_)) return -1;
        if (!nearest || fraction < nearestFraction) {
            nearest = f;
            nearestFraction = fraction;
        }
        return fraction;
    }
    b2Fixture* nearest = nullptr;
    float nearestFraction = 1;

private:
    uint16_t layers_;
};

// The same through the broad phase, passing over fixtures on other layers
// before any shape test, as the engine's sight rays do.
class LayerWalk {
public:
    LayerWalk(const b2BroadPhase& broadPhase, uint16_t layers) : broadPhase_(broadPhase), layers_(layers) {}
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase_.GetUserData(proxyId));
        b2Fixture* f = proxy->fixture;
        if (!(f->GetFilterData().categoryBits & layers_)) return input.maxFraction;
        b2RayCastOutput out;
        if (!f->RayCast(&out, input, proxy->childIndex)) return input.maxFraction;
        nearest = f;
        return out.fraction;
    }
    b2Fixture* nearest = nullptr;

private:
    const b2BroadPhase& broadPhase_;
    uint16_t layers_;
};

enum class Rays { None, ByLayer, WholeWorld };
// Up to this many fixtures on a ray's layers are tested one by one, as the
// engine does.
constexpr size_t kDirectRayLimit = 48;

struct Walker {
    b2Body* body;
    float factor;
    uint16_t sight;
};

// A bare world made from copies of the engine's bodies, that makes and ends
// bodies as the engine's second did.
class BareWorld {
public:
    BareWorld(const engine::PhysicsWorld& physics, const std::vector<BodyCopy>& start)
        : world_(std::make_unique<b2World>(static_cast<b2World*>(physics.rawWorld())->GetGravity())) {
        world_->SetContactListener(&queue_);
        for (const BodyCopy& c : start) Make(c);
        // Its contacts found without moving anything, as the engine's are.
        world_->Step(0, 8, 3);
        queue_.begun.clear();
    }

    size_t BodyCount() const { return size_t(world_->GetBodyCount()); }

    // One physics step: the bodies made and gone before it, each walker's
    // sight ray toward the player (if asked), its walk, then Box2D's step.
    void Step(const StepChanges& changes, Rays rays) {
        for (uint64_t key : changes.gone) End(key);
        for (const BodyCopy& c : changes.made) Make(c);
        if (player_) {
            for (const Walker& w : walkers_) {
                b2Vec2 toPlayer = player_->GetPosition() - w.body->GetPosition();
                toPlayer.Normalize();
                if (rays != Rays::None && !Sees(w, toPlayer, rays)) continue;
                b2Vec2 p = w.body->GetPosition() + b2Vec2(toPlayer.x * kStep * w.factor, 0);
                w.body->SetTransform(p, w.body->GetAngle());
                w.body->SetAwake(true);
            }
        }
        world_->Step(kStep, 8, 3);
        queue_.begun.clear();
    }

private:
    bool Sees(const Walker& w, b2Vec2 toPlayer, Rays rays) const {
        b2Vec2 from = w.body->GetPosition(), to = from + kSightLength * toPlayer;
        if (rays == Rays::WholeWorld) {
            NearestOnLayers sight(w.sight);
            world_->RayCast(&sight, from, to);
            return sight.nearest != nullptr;
        }
        // Few fixtures on its layers (the floors and the player): each is
        // tested on its own; many: the broad phase's walk, by layer.
        size_t onLayers = 0;
        for (int layer = 0; layer < 16; ++layer)
            if (w.sight & (1u << layer)) onLayers += byLayer_[layer].size();
        if (onLayers <= kDirectRayLimit) {
            b2RayCastInput input{from, to, 1};
            bool hit = false;
            for (int layer = 0; layer < 16 && !hit; ++layer) {
                if (!(w.sight & (1u << layer))) continue;
                for (b2Fixture* f : byLayer_[layer]) {
                    b2RayCastOutput out;
                    if (f->RayCast(&out, input, 0)) {
                        hit = true;
                        break;
                    }
                }
            }
            return hit;
        }
        const b2BroadPhase& broadPhase = world_->GetContactManager().m_broadPhase;
        LayerWalk sight(broadPhase, w.sight);
        b2RayCastInput input{from, to, 1};
        broadPhase.RayCast(&sight, input);
        return sight.nearest != nullptr;
    }

    void Make(const BodyCopy& c) {
        b2Body* b = world_->CreateBody(&c.def);
        for (const auto& f : c.fixtures) {
            b2FixtureDef fd;
            fd.shape = std::visit([](const auto& shape) -> const b2Shape* { return &shape; }, f.shape);
            fd.friction = f.friction;
            fd.restitution = f.restitution;
            fd.density = f.density;
            fd.isSensor = f.sensor;
            fd.filter = f.filter;
            b2Fixture* fixture = b->CreateFixture(&fd);
            byLayer_[LayerOf(f.filter)].push_back(fixture);
        }
        if (c.def.type == b2_dynamicBody) b->SetMassData(&c.mass);
        bodies_[c.key] = b;
        if (c.player) player_ = b;
        if (c.walk > 0) walkers_.push_back({b, c.walk, c.sight});
    }

    void End(uint64_t key) {
        auto it = bodies_.find(key);
        if (it == bodies_.end()) return;
        b2Body* b = it->second;
        if (b == player_) player_ = nullptr;
        walkers_.erase(std::remove_if(walkers_.begin(), walkers_.end(), [b](const Walker& w) { return w.body == b; }),
                       walkers_.end());
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            auto& list = byLayer_[LayerOf(f->GetFilterData())];
            list.erase(std::find(list.begin(), list.end(), f));
        }
        world_->DestroyBody(b);
        bodies_.erase(it);
    }

    static int LayerOf(const b2Filter& f) { return std::countr_zero(unsigned(f.categoryBits)) & 15; }

    std::unique_ptr<b2World> world_;
    QueueOnly queue_;
    std::vector<b2Fixture*> byLayer_[16];
    std::unordered_map<uint64_t, b2Body*> bodies_;
    std::vector<Walker> walkers_;
    b2Body* player_ = nullptr;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Each crowd gets the same number of timed seconds.
constexpr int kSecondsTimed = 5;

void BM_GameSecond(benchmark::State& state) {
    CrowdedArena arena(int(state.range(0)), int(state.range(1)));
    if (!arena.ok()) {
        state.SkipWithError("arena 1 did not load");
        return;
    }
    engine::Engine& e = arena.engine();
    const engine::PhysicsWorld& physics = e.physics();
    arena.TopUp();
    e.RunFrames(kFramesPerSecond);  // the crowd lands and starts firing

    double engineSeconds = 0, matchedSeconds = 0, layerRaySeconds = 0, worldRaySeconds = 0;
    double bodiesAtStart = 0, engineBodiesAtEnd = 0, bareBodiesAtStart = 0, bareBodiesAtEnd = 0;
    engine::FrameProfile profile;
    // One engine second, a frame at a time; what it made and ended is read
    // between its frames, outside the timed part.
    auto engineSecond = [&](BodyWatch& watch, double* seconds) {
        std::vector<StepChanges> steps;
        for (int f = 0; f < kFramesPerSecond; ++f) {
            uint64_t stepsBefore = e.profile().PhysicsSteps();
            auto t0 = std::chrono::steady_clock::now();
            if (seconds) state.ResumeTiming();
            e.RunFrame(kFrame);
            if (seconds) state.PauseTiming();
            if (seconds) *seconds += Seconds(std::chrono::steady_clock::now() - t0);
            StepChanges changes = watch.Changes();
            for (uint64_t s = stepsBefore; s < e.profile().PhysicsSteps(); ++s) {
                steps.push_back(std::move(changes));
                changes = {};
            }
        }
        return steps;
    };
    for (auto _ : state) {
        state.PauseTiming();
        arena.TopUp();
        // The bare worlds start from copies of these bodies and follow the
        // engine through an untimed second first: a fresh copy has tighter
        // broad-phase boxes and fewer contacts than a world in play.
        std::vector<BodyCopy> start;
        for (const b2Body* b : BodiesInOrder(physics)) start.push_back(CopyOf(*b, physics));
        BodyWatch watch(physics);
        std::vector<StepChanges> warm = engineSecond(watch, nullptr);
        bodiesAtStart += double(physics.BodyCount());
        e.profile().Reset();
        std::vector<StepChanges> timed = engineSecond(watch, &engineSeconds);
        engineBodiesAtEnd += double(physics.BodyCount());
        profile.Merge(e.profile());

        // The same steps on bare Box2D: the same bodies made and ended, the
        // walk, with no rays, rays by layer, and the world's own ray cast.
        auto bare = [&](Rays rays, double& seconds) {
            BareWorld world(physics, start);
            for (const StepChanges& step : warm) world.Step(step, rays);
            if (rays == Rays::None) bareBodiesAtStart += double(world.BodyCount());
            auto t0 = std::chrono::steady_clock::now();
            for (const StepChanges& step : timed) world.Step(step, rays);
            seconds += Seconds(std::chrono::steady_clock::now() - t0);
            return world.BodyCount();
        };
        bareBodiesAtEnd += double(bare(Rays::None, matchedSeconds));
        bare(Rays::ByLayer, layerRaySeconds);
        bare(Rays::WholeWorld, worldRaySeconds);
        state.ResumeTiming();
    }
    double n = double(state.iterations());
    double physicsSteps = profile.Phase(engine::FramePhase::PhysicsSteps).totalSeconds;
    state.counters["engine_ms"] = 1e3 * engineSeconds / n;
    state.counters["engine_physics_ms"] = 1e3 * physicsSteps / n;
    state.counters["box2d_ms"] = 1e3 * matchedSeconds / n;
    state.counters["box2d_rays_ms"] = 1e3 * layerRaySeconds / n;
    state.counters["box2d_world_rays_ms"] = 1e3 * worldRaySeconds / n;
    state.counters["ratio_physics"] = matchedSeconds > 0 ? physicsSteps / matchedSeconds : 0;
    state.counters["ratio"] = layerRaySeconds > 0 ? engineSeconds / layerRaySeconds : 0;
    state.counters["ratio_world_rays"] = worldRaySeconds > 0 ? engineSeconds / worldRaySeconds : 0;
    state.counters["bodies_start"] = bodiesAtStart / n;
    state.counters["bodies_end"] = engineBodiesAtEnd / n;
    state.counters["bare_bodies_start"] = bareBodiesAtStart / n;
    state.counters["bare_bodies_end"] = bareBodiesAtEnd / n;
    state.counters["enemies"] = double(state.range(0));
    state.counters["enemies_at_end"] = double(arena.LiveEnemies());
    // Per timed game second.
    for (size_t i = 0; i < engine::kFramePhaseCount; ++i) {
        const auto& phase = profile.Phase(engine::FramePhase(i));
        if (phase.frames)
            state.counters["ms_" + std::string(engine::FramePhaseName(engine::FramePhase(i)))] = 1e3 *
                                                                                                 phase.totalSeconds / n;
    }
}

}  // namespace

BENCHMARK(BM_GameSecond)
    ->ArgNames({"enemies", "bullets"})
    ->Args({10, 50})
    ->Args({100, 500})
    ->Args({1000, 5000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSecondsTimed);

BENCHMARK_MAIN();
