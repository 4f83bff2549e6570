#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

// The engine detaches first; this covers components that outlive that path
// (an engine torn down with its objects still in place).
Collider::~Collider() {
    if (world_) world_->Detach(*this);
}

RigidBody* Collider::attachedBody() const {
    return object().Get<RigidBody>();
}

Collider::Applied Collider::Settings() const {
    return {object().layer(), isTrigger, friction, bounciness, density};
}

void Collider::OnEnabledChanged() {
    if (world_) world_->Refresh(*this);
}

void Collider::OnActiveChanged() {
    if (world_) world_->Refresh(*this);
}

namespace {

// Fields every collider kind shares, in the order scene files list them.
template <class T>
void DeclareCommon(Declaration<T>& d) {
    d.Field("offset", &T::offset);
    d.Field("isTrigger", &T::isTrigger);
    d.Field("friction", &T::friction);
    d.Field("bounciness", &T::bounciness);
    d.Field("density", &T::density);
}

}  // namespace

void BoxCollider::Declare(Declaration<BoxCollider>& d) {
    d.Field("size", &BoxCollider::size).positive = true;
    DeclareCommon(d);
}

void CircleCollider::Declare(Declaration<CircleCollider>& d) {
    d.Field("radius", &CircleCollider::radius).positive = true;
    DeclareCommon(d);
}

}  // namespace engine
