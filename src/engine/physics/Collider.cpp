#include "engine/physics/Collider.h"

#include "engine/core/WorldLimits.h"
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
    d.Field("offset", &T::offset).Within(-limits::kLongest, limits::kLongest);
    d.Field("isTrigger", &T::isTrigger);
    d.Field("friction", &T::friction).Within(0, 100);
    d.Field("bounciness", &T::bounciness).Within(0, 10);
    d.Field("density", &T::density).Within(0, 1e6);
}

}  // namespace

void BoxCollider::Declare(Declaration<BoxCollider>& d) {
    d.Field("size", &BoxCollider::size).Size(limits::kLongest);
    DeclareCommon(d);
}

void CircleCollider::Declare(Declaration<CircleCollider>& d) {
    d.Field("radius", &CircleCollider::radius).Size(limits::kLongest);
    DeclareCommon(d);
}

}  // namespace engine
