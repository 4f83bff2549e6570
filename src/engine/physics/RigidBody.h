#pragma once
// A physics body on a scene object. Forces added here act in the next physics
// step only; positions set on the object by code carry over to the body
// before the step, keeping its velocity.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;

class RigidBody : public Component {
public:
    enum class Type { Dynamic, Kinematic, Static };
    // Lets SceneObject::Get find it by kind before any type lookup.
    static constexpr ComponentKind kKind = ComponentKind::RigidBody;
    using KindRoot = RigidBody;

    RigidBody();
    ~RigidBody() override;

    // Added to the body for its next physics step (not an impulse).
    void AddForce(Vec2 force);
    Vec2 Velocity() const;
    void SetVelocity(Vec2 v);
    float GravityScale() const { return gravityScale; }
    void SetGravityScale(float g);

    // Settings (scene fields); changing them after the first step re-applies.
    std::string bodyType = "dynamic";  // "dynamic", "kinematic" or "static"
    float mass = 1;
    float gravityScale = 1;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    bool fixedRotation = true;
    bool bullet = false;  // continuous collision for fast movers

    Type type() const;
    Vec2 pendingForce() const { return force_; }

    static void Declare(Declaration<RigidBody>& d);

    // Physics-internal state.
    void* body_ = nullptr;  // b2Body*
    Vec2 force_{};
    Vec2 velocity_{};  // kept while no body exists yet
    uint64_t syncedVersion_ = ~0ull;
    PhysicsWorld* world_ = nullptr;  // set while attached
    int slot_ = -1;                  // place in the world's list of bodies
    bool live_ = false;              // enabled and on an active object
    Vec2 writtenPosition_{};         // body pose last seen by the object
    float writtenAngle_ = 0;
    // The settings as last given to Box2D: while the fields still match them,
    // a sync need not look at the Box2D body at all.
    struct Applied {
        std::string bodyType;
        float mass = 0, gravityScale = 0, linearDrag = 0, angularDrag = 0;
        bool fixedRotation = false, bullet = false;
    };
    Applied applied_;
    bool SettingsApplied() const {
        return mass == applied_.mass && gravityScale == applied_.gravityScale && linearDrag == applied_.linearDrag &&
               angularDrag == applied_.angularDrag && fixedRotation == applied_.fixedRotation &&
               bullet == applied_.bullet && bodyType == applied_.bodyType;
    }
    void NoteSettingsApplied() {
        applied_ = {bodyType, mass, gravityScale, linearDrag, angularDrag, fixedRotation, bullet};
    }

private:
    void OnEnabledChanged() override;
    void OnActiveChanged() override;
};

}  // namespace engine
