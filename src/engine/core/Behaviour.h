#pragma once
// Base of the game's behaviours. The engine calls these entry points on every
// behaviour that is enabled and on an active object:
//   StartUp        once, before the first physics step or frame update
//   PhysicsStep    every fixed step of 0.02 s of game time
//   FrameUpdate    every frame
//   LateUpdate     every frame, after all frame updates and due routines
//   CollisionContact / TriggerContact  when a contact begins
//   Removed        once, when its object goes: removed, its scene ended or
//                  the engine shut down (only after its start-up); it must
//                  not create or remove objects
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider;
class SceneObject;

struct Contact {
    // The object that owns the other body (for a collider without a body, the
    // collider's own object).
    SceneObject* other = nullptr;
    Collider* otherCollider = nullptr;
    Collider* ownCollider = nullptr;
};

class Behaviour : public Component {
public:
    // Lets SceneObject::Get find it by kind before any type lookup.
    static constexpr ComponentKind kKind = ComponentKind::Behaviour;
    using KindRoot = Behaviour;
    Behaviour() : Component(kKind) {}

    virtual void StartUp() {}
    virtual void PhysicsStep() {}
    virtual void FrameUpdate() {}
    virtual void LateUpdate() {}
    virtual void CollisionContact(const Contact&) {}
    virtual void TriggerContact(const Contact&) {}
    virtual void Removed() {}

    // Starts a routine on this behaviour's object; its first step runs now.
    // Disabling the behaviour does not stop it; removing the object does.
    void StartRoutine(Routine routine);

    bool startedUp() const { return startedUp_; }

private:
    friend class Engine;
    bool startedUp_ = false;
    bool startQueued_ = false;
};

}  // namespace engine
