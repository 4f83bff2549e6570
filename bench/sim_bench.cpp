// One game second (60 frames, 50 physics steps) of arena 1 crowded with
// enemies and bullets, against bare Box2D stepping the same bodies for the
// same second. The whole simulation (behaviours, sight rays, contacts, frame
// updates) should stay within 1.3 times the bare steps at every size, and the
// ratio should not grow with the crowd.
//
// Each iteration tops the crowd up to its size (enemies die, bullets end on
// walls), copies the engine's Box2D world into a fresh bare one, then runs the
// engine's second (timed) and the bare copy's 50 steps (timed apart, reported
// as counters): once stepping only (ratio), once also moving the enemies the
// way their walk moves them (ratio_walk), which costs Box2D a broad-phase
// update per walker per step. Both start from the same bodies in the same
// places, and each side has one untimed step or frame first, so that neither
// starts on caches the other filled.
//   bench_sim_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/WorldContract.h"
#include "game/director/GameController.h"
#include "game/enemies/EnemieController.h"
#include "game/GameComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/RenderUpdate.h"
#include "game/player/PlayerController.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerSecond = 60;
constexpr int kStepsPerSecond = 50;
constexpr float kStep = 0.02f;
constexpr double kBulletLife = 7;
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
        engine_.RunFrame(kFrame);
        for (engine::SceneObject* o : engine_.AllObjects())
            if (auto* d = o->Get<GameController>()) director_ = d;
        if (engine::SceneObject* p = engine_.FindWithTag(core::contract::tag::Player))
            player_ = p->Get<PlayerController>();
        ok_ = director_ && player_ && director_->enemie && player_->bullet;
    }

    bool ok() const { return ok_; }
    engine::Engine& engine() { return engine_; }

    // Brings the crowd back to its size and the world in line with it.
    void TopUp() {
        player_->spawnProtect = true;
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
};

struct BareWorld {
    std::unique_ptr<b2World> world;
    std::vector<Walker> walkers;
    b2Body* player = nullptr;

    void Walk() {
        if (!player) return;
        for (const Walker& w : walkers) {
            b2Vec2 toPlayer = player->GetPosition() - w.body->GetPosition();
            toPlayer.Normalize();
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
            if (o.CompareTag(tag::Player)) bare.player = to;
            else if (o.CompareTag(tag::Enemie)) bare.walkers.push_back({to, 4});
            else if (o.CompareTag(tag::EnemieB) || o.CompareTag(tag::EnemieC) || o.CompareTag(tag::EnemieD))
                bare.walkers.push_back({to, 6});
        }
        b2MassData md;
        b->GetMassData(&md);
        if (def.type == b2_dynamicBody) to->SetMassData(&md);
    }
    return bare;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_GameSecond(benchmark::State& state) {
    CrowdedArena arena(int(state.range(0)), int(state.range(1)));
    if (!arena.ok()) {
        state.SkipWithError("arena 1 did not load");
        return;
    }
    arena.TopUp();
    arena.engine().RunFrames(kFramesPerSecond);  // the crowd lands and starts firing

    double bareSeconds = 0, walkSeconds = 0, engineSeconds = 0;
    // The bare steps alone, then with the enemies' walk as the game moves them.
    auto bareSecond = [&](bool walk) {
        BareWorld bare = CopyWorld(arena.engine().physics());
        QueueOnly queue;
        bare.world->SetContactListener(&queue);
        // The copy's first step finds every touching pair afresh; the engine
        // found them long ago.
        bare.world->Step(kStep, 8, 3);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kStepsPerSecond; ++i) {
            if (walk) bare.Walk();
            bare.world->Step(kStep, 8, 3);
            queue.begun.clear();
        }
        return Seconds(std::chrono::steady_clock::now() - t0);
    };
    for (auto _ : state) {
        state.PauseTiming();
        arena.TopUp();
        bareSeconds += bareSecond(false);
        walkSeconds += bareSecond(true);
        // The bare copies ran last and took the caches; one untimed frame
        // gives the engine them back, as the copies' untimed first step does.
        arena.engine().RunFrame(kFrame);
        state.ResumeTiming();

        auto t1 = std::chrono::steady_clock::now();
        arena.engine().RunFrames(kFramesPerSecond, kFrame);
        engineSeconds += Seconds(std::chrono::steady_clock::now() - t1);
    }
    double n = double(state.iterations());
    state.counters["box2d_ms"] = 1e3 * bareSeconds / n;
    state.counters["box2d_walk_ms"] = 1e3 * walkSeconds / n;
    state.counters["engine_ms"] = 1e3 * engineSeconds / n;
    state.counters["ratio"] = bareSeconds > 0 ? engineSeconds / bareSeconds : 0;
    state.counters["ratio_walk"] = walkSeconds > 0 ? engineSeconds / walkSeconds : 0;
    state.counters["bodies"] = double(arena.engine().physics().BodyCount());
    state.counters["objects"] = double(arena.engine().ObjectCount());
    state.counters["enemies"] = double(arena.LiveEnemies());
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
