#pragma once
// The 2D physics world on Box2D. The engine drives it: Step() once per
// physics step, then TakeBegunContacts(). Nothing is created, destroyed or
// delivered inside Box2D's own step.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;
class Collider;
class RigidBody;
class SceneObject;

struct RayHit {
    Vec2 point{};  // (0, 0) when nothing was hit
    Vec2 normal{};
    float distance = 0;
    float fraction = 0;
    Collider* collider = nullptr;
    SceneObject* object = nullptr;  // the collider's own object
    explicit operator bool() const { return collider != nullptr; }
};

struct BegunContact {
    Collider* a;
    Collider* b;
    bool trigger;  // either side is a trigger
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();

    void SetGravity(Vec2 g);
    Vec2 Gravity() const;

    // Which layers meet each other (both directions). All meet by default.
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // One step: bring bodies and colliders in line with their objects, apply
    // the pending forces, step the world, write positions back to objects.
    void Step(float dt);
    std::vector<BegunContact> TakeBegunContacts();
    // The same into a buffer the caller keeps, so that no step allocates.
    void TakeBegunContacts(std::vector<BegunContact>& into);

    // A ray from `origin` along `direction` (any length), at most `length`
    // long, meeting only colliders on layers of `mask`. The nearest hit wins.
    // It sees at once what was created, moved, scaled, switched on or off
    // since the last step; a size, radius or offset changed by code on an
    // object that did not move shows from the next step.
    RayHit Raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask) const;

    // Engine hooks.
    void Attach(RigidBody& body);
    void Attach(Collider& collider);
    void Detach(RigidBody& body);
    void Detach(Collider& collider);
    void Refresh(Collider& collider);  // enabled/active changed
    void Refresh(RigidBody& body);
    // A transform write on an object that has a body or collider here.
    void NoteMoved(SceneObject& object);

    size_t BodyCount() const;

    // What an empty world carries into the next scene: the order in which
    // its node pool hands out proxy ids (which orders the contacts), and
    // the rate of its last step. Nothing while bodies are in it.
    struct CarriedState {
        std::vector<int32_t> freeNodes;  // the pool, in the order it hands nodes out
        float lastStepRate = 0;
    };
    std::optional<CarriedState> Carried() const;
    // Into an empty world; an error text on a state that cannot be.
    std::string Restore(const CarriedState& state);
    // The raw world, for benchmarks comparing against Box2D directly.
    void* rawWorld() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
