#pragma once
// Box and circle colliders. A collider joins the body on its own object, or
// stands alone as a fixed body. Triggers report contacts without pushing.
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
public:
    // Lets SceneObject::Get find it by kind before any type lookup.
    static constexpr ComponentKind kKind = ComponentKind::Collider;
    using KindRoot = Collider;
    ~Collider() override;
    bool isTrigger = false;
    Vec2 offset{};
    float friction = 0.4f;
    float bounciness = 0;
    float density = 1;

    // The body this collider belongs to (its own object's), or null.
    RigidBody* attachedBody() const;

    // Physics-internal state.
    void* fixture_ = nullptr;  // b2Fixture*
    void* ownBody_ = nullptr;  // b2Body* when standing alone
    uint64_t syncedVersion_ = ~0ull;
    bool shapeDirty_ = true;         // (re)build at the next sync
    PhysicsWorld* world_ = nullptr;  // set while attached
    bool live_ = false;              // enabled and on an active object
    int syncedLayer_ = -1;
    int listedLayer_ = -1;  // the layer list it is on, for rays
    int slot_ = -1;         // place in the world's list of colliders
    int listedSlot_ = -1;   // place in its layer's list
    Vec2 builtExtent_{};    // box size or circle radius (x), scaled
    Vec2 builtOffset_{};    // offset, scaled
    // What the built shape was last checked against: while these hold, the
    // scaled shape cannot have changed.
    uint64_t shapeVersion_ = ~0ull;  // the object's scale version
    Vec2 checkedExtent_{};           // box size or circle radius (x), unscaled
    Vec2 checkedOffset_{};
    bool circle_ = false;  // a CircleCollider (found once, at attach)
    // The contact settings as last given to Box2D, as for bodies.
    struct Applied {
        int layer;
        bool isTrigger;
        float friction, bounciness, density;
        bool operator==(const Applied&) const = default;
    };
    Applied applied_{};
    Applied Settings() const;

protected:
    Collider() : Component(kKind) {}
    void OnEnabledChanged() override;
    void OnActiveChanged() override;
};

class BoxCollider : public Collider {
public:
    Vec2 size{1, 1};
    static void Declare(Declaration<BoxCollider>& d);
};

class CircleCollider : public Collider {
public:
    float radius = 0.5f;
    static void Declare(Declaration<CircleCollider>& d);
};

}  // namespace engine
