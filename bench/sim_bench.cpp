// One game second (60 frames, 50 physics steps) of arena 1 crowded with
// enemies and bullets, against bare Box2D doing for the same bodies what the
// game asks of it in that second. The whole simulation (behaviours, sight
// rays, contacts, frame updates) should stay within 1.3 times bare Box2D
// casting the same sight rays and making the same walk, at every size.
//
// The arena's director is switched off, so the crowd is the bench's alone:
// each iteration tops it up to its size (enemies die, bullets end on walls)
// and nothing joins it while it is timed. Then it copies the engine's Box2D
// world into a fresh bare one and runs the engine's second (timed) and the
// bare copy's 50 steps (timed apart, reported as counters): once stepping
// only (ratio_steps), once with the enemies' walk (ratio_walk), once with
// each enemy's sight ray toward the player and its walk (ratio: what the game
// asks of Box2D, and the goal), the walk costing Box2D a broad-phase move per
// walker per step. Both start from the same bodies in the same places, and each side has
// one untimed step or frame first, so that neither starts on caches the
// other filled. The engine's frame profile of the timed seconds is reported
// too (ms_<phase>, per game second).
//   bench_sim_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <unordered_set>
#include <utility>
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
        core::ProgressStore::Reset();
        game::RegisterAllComponents(registry_);
        scenes_ = std::make_unique<core::SceneLibrary>(registry_, core::FindAssetsDir());
        scenes_->InstallInto(engine_);
        engine_.AddFrameEndHook(engine::UpdateRenderState);
        engine_.AddFrameEndHook([](engine::Engine&) { core::ProgressStore::Commit(); });
        ok_ = engine_.LoadSceneNow(core::contract::kMenuScene);
        engine_.RunFrame(kFrame);
        ok_ = ok_ && engine_.LoadSceneNow(core::contract::kFirstArena);
        if (!ok_) return;
        // Off before its first frame: the crowd is the bench's alone.
        for (engine::SceneObject* o : engine_.AllObjects())
            if (auto* d = o->Get<GameController>()) director_ = d;
        if (director_) director_->SetEnabled(false);
        engine_.RunFrame(kFrame);
        for (engine::SceneObject* o : engine_.AllObjects()) arenaObjects_ = std::max(arenaObjects_, o->id());
        if (engine::SceneObject* p = engine_.FindWithTag(core::contract::tag::Player))
            player_ = p->Get<PlayerController>();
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
                if (auto* c = e.Get<EnemieController>()) enemyBullet_ = c->bullet;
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
    std::unique_ptr<core::SceneLibrary> scenes_;
    GameController* director_ = nullptr;
    PlayerController* player_ = nullptr;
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
    if (auto* a = enemy.Get<EnemieController>()) return a->layer;
    if (auto* b = enemy.Get<EnemieControllerB>()) return b->layer;
    if (auto* c = enemy.Get<EnemieCController>()) return c->layer;
    if (auto* d = enemy.Get<EnemieDController>()) return d->layer;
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

// Enemies walk by code: each step they are put a little closer to the
// player along x, which Box2D sees as a jump of the body.
struct Walker {
    b2Body* body;
    float factor;
    uint16_t sight;  // the layers its sight ray meets
};

// The nearest fixture on the ray's layers, as a game's sight ray wants it.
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

struct BareWorld {
    std::unique_ptr<b2World> world;
    std::vector<Walker> walkers;
    b2Body* player = nullptr;

    // Each enemy looks for the player along a ray, then walks toward it.
    void Walk(bool look) {
        if (!player) return;
        for (const Walker& w : walkers) {
            b2Vec2 toPlayer = player->GetPosition() - w.body->GetPosition();
            toPlayer.Normalize();
            if (look) {
                NearestOnLayers sight(w.sight);
                world->RayCast(&sight, w.body->GetPosition(), w.body->GetPosition() + kSightLength * toPlayer);
                if (!sight.nearest) continue;
            }
            b2Vec2 p = w.body->GetPosition() + b2Vec2(toPlayer.x * kStep * w.factor, 0);
            w.body->SetTransform(p, w.body->GetAngle());
            w.body->SetAwake(true);
        }
    }
};

// A bare world holding copies of the engine's bodies: type, pose, velocity,
// settings, shapes, fixture settings, layers and masses.
BareWorld CopyWorld(const engine::PhysicsWorld& physics) {
    namespace tag = core::contract::tag;
    auto& source = *static_cast<b2World*>(physics.rawWorld());
    BareWorld bare{std::make_unique<b2World>(source.GetGravity())};
    b2World* copy = bare.world.get();
    // In the order the engine made them (Box2D lists the newest first): the
    // broad phase's tree depends on the order of insertion, and a copy built
    // in another order can come out several times better or worse.
    std::vector<b2Body*> made;
    for (b2Body* b = source.GetBodyList(); b; b = b->GetNext()) made.push_back(b);
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        b2Body* b = *it;
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        b2Body* to = copy->CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            const auto* collider = reinterpret_cast<const engine::Collider*>(f->GetUserData().pointer);
            fd.filter = LayerFilter(physics, collider ? collider->object().layer() : 0);
            to->CreateFixture(&fd);
            if (!collider || b->GetType() != b2_dynamicBody || f != b->GetFixtureList()) continue;
            const engine::SceneObject& o = collider->object();
            if (o.CompareTag(tag::Player))
                bare.player = to;
            else if (o.CompareTag(tag::Enemie))
                bare.walkers.push_back({to, 4, BareLayers(SightOf(o))});
            else if (o.CompareTag(tag::EnemieB) || o.CompareTag(tag::EnemieC) || o.CompareTag(tag::EnemieD))
                bare.walkers.push_back({to, 6, BareLayers(SightOf(o))});
        }
        b2MassData md;
        b->GetMassData(&md);
        if (def.type == b2_dynamicBody) to->SetMassData(&md);
    }
    return bare;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_GameSecond(benchmark::State& state) {
    CrowdedArena arena(int(state.range(0)), int(state.range(1)));
    if (!arena.ok()) {
        state.SkipWithError("arena 1 did not load");
        return;
    }
    arena.TopUp();
    arena.engine().RunFrames(kFramesPerSecond);  // the crowd lands and starts firing

    double stepsSeconds = 0, walkSeconds = 0, bareSeconds = 0, engineSeconds = 0, enemiesAtEnd = 0;
    // The bare steps alone, with the enemies' walk, and with their sight rays
    // and walk, as the game asks of Box2D.
    enum class Bare { Steps, Walk, LookAndWalk };
    auto bareSecond = [&](Bare what) {
        BareWorld bare = CopyWorld(arena.engine().physics());
        QueueOnly queue;
        bare.world->SetContactListener(&queue);
        // The copy's first step finds every touching pair afresh; the engine
        // found them long ago.
        bare.world->Step(kStep, 8, 3);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kStepsPerSecond; ++i) {
            if (what != Bare::Steps) bare.Walk(what == Bare::LookAndWalk);
            bare.world->Step(kStep, 8, 3);
            queue.begun.clear();
        }
        return Seconds(std::chrono::steady_clock::now() - t0);
    };
    engine::FrameProfile profile;
    for (auto _ : state) {
        state.PauseTiming();
        arena.TopUp();
        stepsSeconds += bareSecond(Bare::Steps);
        walkSeconds += bareSecond(Bare::Walk);
        bareSeconds += bareSecond(Bare::LookAndWalk);
        // The bare copies ran last and took the caches; one untimed frame
        // gives the engine them back, as the copies' untimed first step does.
        arena.engine().RunFrame(kFrame);
        arena.engine().profile().Reset();
        state.ResumeTiming();

        auto t1 = std::chrono::steady_clock::now();
        arena.engine().RunFrames(kFramesPerSecond, kFrame);
        engineSeconds += Seconds(std::chrono::steady_clock::now() - t1);

        state.PauseTiming();
        enemiesAtEnd += double(arena.LiveEnemies());
        profile.Merge(arena.engine().profile());
        state.ResumeTiming();
    }
    double n = double(state.iterations());
    state.counters["box2d_steps_ms"] = 1e3 * stepsSeconds / n;
    state.counters["box2d_walk_ms"] = 1e3 * walkSeconds / n;
    state.counters["box2d_ms"] = 1e3 * bareSeconds / n;
    state.counters["engine_ms"] = 1e3 * engineSeconds / n;
    state.counters["ratio_steps"] = stepsSeconds > 0 ? engineSeconds / stepsSeconds : 0;
    state.counters["ratio_walk"] = walkSeconds > 0 ? engineSeconds / walkSeconds : 0;
    state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
    state.counters["bodies"] = double(arena.engine().physics().BodyCount());
    state.counters["objects"] = double(arena.engine().ObjectCount());
    state.counters["enemies"] = double(state.range(0));
    state.counters["enemies_at_end"] = enemiesAtEnd / n;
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
    ->MinTime(2.0);

BENCHMARK_MAIN();
