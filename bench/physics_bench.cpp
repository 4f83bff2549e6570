// One physics step of a busy arena: 100 bouncing boxes inside four walls and
// 500 small trigger bodies flying through them, without gravity. The same
// bodies are stepped through the engine (a whole frame, and the physics world
// alone) and on a bare Box2D world; the engine's share should stay within
// 1.3 times the bare step.
//
// Every run steps the same fixed number of times from the same start, so all
// three go through the same motion and compare like with like. On a shared
// machine compare medians of interleaved repetitions:
//   bench_physics_bench --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace {

constexpr int kBoxes = 100;
constexpr int kTriggers = 500;
constexpr float kHalfArena = 15;
constexpr float kStep = 0.02f;
constexpr int kStepsPerRun = 1000;

struct Spawn {
    b2Vec2 position;
    b2Vec2 velocity;
};

// Boxes on a grid in the middle, triggers scattered over the arena.
std::vector<Spawn> Spawns(int count, float spacing, float speed, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<Spawn> out;
    int perRow = int(2 * (kHalfArena - 1) / spacing);
    for (int i = 0; i < count; ++i) {
        float x = -kHalfArena + 1 + spacing * float(i % perRow);
        float y = -kHalfArena + 1 + spacing * float(i / perRow);
        out.push_back({{x, y}, {speed * unit(random), speed * unit(random)}});
    }
    return out;
}

const std::vector<Spawn>& Boxes() {
    static const auto spawns = Spawns(kBoxes, 2.5f, 4, 1);
    return spawns;
}
const std::vector<Spawn>& Triggers() {
    static const auto spawns = Spawns(kTriggers, 1.1f, 2, 2);
    return spawns;
}

struct Wall {
    b2Vec2 centre;
    b2Vec2 size;
};
const Wall kWalls[] = {{{0, -kHalfArena}, {2 * kHalfArena, 1}},
                       {{0, kHalfArena}, {2 * kHalfArena, 1}},
                       {{-kHalfArena, 0}, {1, 2 * kHalfArena}},
                       {{kHalfArena, 0}, {1, 2 * kHalfArena}}};

// ---- through the engine ----

void BuildArena(engine::Engine& e) {
    e.physics().SetGravity({0, 0});
    for (const Wall& w : kWalls) {
        engine::SceneObject& o = e.CreateObject("wall");
        o.SetPosition({w.centre.x, w.centre.y, 0});
        o.Add<engine::BoxCollider>().size = {w.size.x, w.size.y};
    }
    auto body = [&](const Spawn& s) -> engine::SceneObject& {
        engine::SceneObject& o = e.CreateObject("body");
        o.SetPosition({s.position.x, s.position.y, 0});
        o.Add<engine::RigidBody>().SetVelocity({s.velocity.x, s.velocity.y});
        return o;
    };
    for (const Spawn& s : Boxes()) {
        auto& box = body(s).Add<engine::BoxCollider>();
        box.size = {0.5f, 0.5f};
        box.friction = 0;
        box.bounciness = 1;
    }
    for (const Spawn& s : Triggers()) {
        auto& circle = body(s).Add<engine::CircleCollider>();
        circle.radius = 0.1f;
        circle.isTrigger = true;
    }
}

void BM_EngineFrame(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    engine::Engine e;
    BuildArena(e);
    e.RunFrame(kStep);  // bodies and fixtures are made in the first step
    for (auto _ : state) e.RunFrame(kStep);
    state.counters["bodies"] = double(e.physics().BodyCount());
}

void BM_PhysicsWorldStep(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    engine::Engine e;
    BuildArena(e);
    e.physics().Step(kStep);
    size_t contacts = 0;
    for (auto _ : state) {
        e.physics().Step(kStep);
        contacts += e.physics().TakeBegunContacts().size();
    }
    state.counters["begun"] = double(contacts);
}

// Twenty rays a step, as enemies' sight rays and the player's aim ray are
// cast, each after a move by code (every ray first brings the world in line).
void BM_EngineRays(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    engine::Engine e;
    BuildArena(e);
    e.RunFrame(kStep);
    engine::SceneObject& walker = *e.AllObjects().back();
    size_t hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            walker.SetPosition(walker.Position() + engine::Vec3(0.001f, 0, 0));
            float angle = float(i) * 0.314f;
            hits += bool(
                e.physics().Raycast({0, 0}, {std::cos(angle), std::sin(angle)}, 1000, engine::LayerMask::All()));
        }
    }
    state.counters["hits"] = double(hits);
}

// ---- bare Box2D, with a listener that only queues, as the engine's does ----

class Queue : public b2ContactListener {
public:
    void BeginContact(b2Contact* c) override { begun.emplace_back(c->GetFixtureA(), c->GetFixtureB()); }
    std::vector<std::pair<b2Fixture*, b2Fixture*>> begun;
};

void BM_BareBox2D(benchmark::State& state) {
    b2World world({0, 0});
    Queue queue;
    world.SetContactListener(&queue);
    auto body = [&](const Spawn& s, const b2Shape& shape, const b2FixtureDef& base) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = s.position;
        def.linearVelocity = s.velocity;
        def.fixedRotation = true;
        def.angularDamping = 0.05f;
        b2Body* b = world.CreateBody(&def);
        b2FixtureDef fd = base;
        fd.shape = &shape;
        b->CreateFixture(&fd);
        b2MassData md;
        b->GetMassData(&md);
        md.mass = 1;
        b->SetMassData(&md);
    };
    b2PolygonShape box;
    box.SetAsBox(0.25f, 0.25f);
    b2FixtureDef solid;
    solid.density = 1;
    solid.friction = 0;
    solid.restitution = 1;
    for (const Spawn& s : Boxes()) body(s, box, solid);
    b2CircleShape circle;
    circle.m_radius = 0.1f;
    b2FixtureDef sensor;
    sensor.density = 1;
    sensor.friction = 0.4f;
    sensor.isSensor = true;
    for (const Spawn& s : Triggers()) body(s, circle, sensor);
    // Walls last: the engine makes fixed bodies for lone colliders after the
    // bodies of the step, and the same order gives the same motion.
    for (const Wall& w : kWalls) {
        b2BodyDef def;
        def.position = w.centre;
        b2PolygonShape shape;
        shape.SetAsBox(w.size.x / 2, w.size.y / 2);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1;
        fd.friction = 0.4f;
        world.CreateBody(&def)->CreateFixture(&fd);
    }

    world.Step(kStep, 8, 3);
    queue.begun.clear();
    size_t contacts = 0;
    for (auto _ : state) {
        world.Step(kStep, 8, 3);
        contacts += queue.begun.size();
        queue.begun.clear();
    }
    state.counters["begun"] = double(contacts);
}

}  // namespace

BENCHMARK(BM_BareBox2D)->Iterations(kStepsPerRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsWorldStep)->Iterations(kStepsPerRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrame)->Iterations(kStepsPerRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineRays)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
