#include "engine/physics/RigidBody.h"

#include <cmath>
#include <string_view>

#include <box2d/box2d.h>

#include "engine/core/WorldLimits.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

RigidBody::RigidBody() : Component(kKind) {}

// The engine detaches first; this covers components that outlive that path
// (an engine torn down with its objects still in place).
RigidBody::~RigidBody() {
    if (world_) world_->Detach(*this);
}

void RigidBody::AddForce(Vec2 force) {
    force_ = force_ + force;
}

Vec2 RigidBody::Velocity() const {
    if (auto* b = static_cast<b2Body*>(body_)) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    return velocity_;
}

// The physics moves a body at most two units a step whatever its speed; a
// speed far past that only overflows its solver into values it aborts on, so
// it is held at the bound, and one that is not finite is dropped.
void RigidBody::SetVelocity(Vec2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
    if (double speed = std::hypot(double(v.x), double(v.y)); speed > limits::kFastestBody) {
        double k = limits::kFastestBody / speed;
        v = {float(v.x * k), float(v.y * k)};
    }
    if (auto* b = static_cast<b2Body*>(body_))
        b->SetLinearVelocity({v.x, v.y});
    else
        velocity_ = v;
}

void RigidBody::SetGravityScale(float g) {
    gravityScale = g;
    if (auto* b = static_cast<b2Body*>(body_)) {
        b->SetGravityScale(g);
        b->SetAwake(true);
    }
}

RigidBody::Type RigidBody::type() const {
    // Asked at every sync: the common answer costs one length check.
    std::string_view t = bodyType;
    if (t.size() == 9 && t == "kinematic") return Type::Kinematic;
    if (t.size() == 6 && t == "static") return Type::Static;
    return Type::Dynamic;
}

void RigidBody::Declare(Declaration<RigidBody>& d) {
    d.Field("bodyType", &RigidBody::bodyType);
    d.Field("mass", &RigidBody::mass).Size(1e6);
    d.Field("gravityScale", &RigidBody::gravityScale).Within(-100, 100);
    d.Field("linearDrag", &RigidBody::linearDrag).Within(0, 1000);
    d.Field("angularDrag", &RigidBody::angularDrag).Within(0, 1000);
    d.Field("fixedRotation", &RigidBody::fixedRotation);
    d.Field("bullet", &RigidBody::bullet);
}

void RigidBody::OnEnabledChanged() {
    if (world_) world_->Refresh(*this);
}

void RigidBody::OnActiveChanged() {
    if (world_) world_->Refresh(*this);
}

}  // namespace engine
