#pragma once
// A behaviour that records the contacts its object receives, and a world of
// one physics step per frame so that tests count steps exactly.
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace physics_test {

struct Seen {
    bool trigger;
    engine::Contact contact;
};

class Probe : public engine::Behaviour {
public:
    std::vector<Seen> seen;
    std::function<void(Probe&)> frameUpdate;
    std::function<void(Probe&)> lateUpdate;

    void CollisionContact(const engine::Contact& c) override { seen.push_back({false, c}); }
    void TriggerContact(const engine::Contact& c) override { seen.push_back({true, c}); }
    void FrameUpdate() override {
        if (frameUpdate) frameUpdate(*this);
    }
    void LateUpdate() override {
        if (lateUpdate) lateUpdate(*this);
    }
};

// Frames of exactly one physics step each.
inline void Steps(engine::Engine& e, int count) {
    e.RunFrames(count, engine::Engine::kPhysicsStep);
}

inline engine::SceneObject& Place(engine::Engine& e, const char* name, engine::Vec2 at) {
    engine::SceneObject& o = e.CreateObject(name);
    o.SetPosition({at, 0});
    return o;
}

}  // namespace physics_test
