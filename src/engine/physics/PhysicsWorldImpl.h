#pragma once
// Inside of the physics world: the Box2D world, the components attached to
// it, and Box2D's callbacks. Private to src/engine/physics.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLink.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SlotList.h"

namespace engine {

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
    explicit Impl(PhysicsWorld& owner);

    PhysicsWorld& owner;
    b2World world{b2Vec2(0.0f, -9.81f)};
    uint32_t meets[kLayerCount];  // bit b of meets[a]: layer a meets layer b
    // In the order they came (which keeps Box2D's order, and so each run, the
    // same); entries read as null between a removal and the next sync.
    SlotList<RigidBody, &RigidBody::slot_> bodies;
    SlotList<Collider, &Collider::slot_> colliders;
    std::vector<BegunContact> begun;
    std::vector<PhysicsLink*> touched;
    // Colliders by their object's layer: a ray tests the few on its layers
    // one by one instead of walking a crowd it cannot see.
    SlotList<Collider, &Collider::listedSlot_> byLayer[kLayerCount];
    // The object whose pose is being copied back from its body: that write
    // needs no sync.
    const SceneObject* writingBack = nullptr;

    // Brings Box2D in line with the scene before a step: creates what is
    // missing, carries code moves and shape changes over and re-applies
    // changed body and contact settings. Never inside a step.
    void Sync();
    // Closes the holes removals left in the lists above.
    void CompactLists();
    // Before a ray: the same for the touched objects only (no settings), so a
    // ray costs nothing per body that stayed where it was.
    void SyncTouched();
    PhysicsLink& LinkOf(SceneObject& object);
    void Touch(PhysicsLink& link);
    // Forgets the link once the object has neither body nor collider here.
    void UnlinkIfEmpty(SceneObject& object);
    void ApplyForces();
    // Copies where the bodies went back onto their objects.
    void WriteBack();

    void CreateBody(RigidBody& rb);
    void ApplySettings(RigidBody& rb);
    void PushMove(RigidBody& rb);
    void SyncCollider(Collider& c, bool settings);
    void BuildFixture(Collider& c);
    // Drops the collider's fixture (and its own fixed body) from the world.
    void DropFixture(Collider& c);
    void WakeNeighbours(b2Fixture& fixture);
    // Checks the collider's contacts against the layers again.
    void Refilter(Collider& c);
    // Keeps the collider on the list of its object's layer.
    void FileByLayer(Collider& c);
    void Unfile(Collider& c);

    // Rays see the objects where they are now: the world is synced first.
    RayHit Raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask);

    // Box2D callbacks: they only record, never deliver or destroy.
    void BeginContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    void SayGoodbye(b2Fixture* fixture) override;
    void SayGoodbye(b2Joint*) override {}
};

// The component behind a fixture or a body, through Box2D's user data.
inline Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}
inline RigidBody* RigidBodyOf(b2Body* b) {
    return reinterpret_cast<RigidBody*>(b->GetUserData().pointer);
}
inline b2Body* BodyOf(const RigidBody& rb) {
    return static_cast<b2Body*>(rb.body_);
}
inline b2Fixture* FixtureOf(const Collider& c) {
    return static_cast<b2Fixture*>(c.fixture_);
}
// The collider's layer as of the last sync, kept in the fixture's filter
// (which the pair filter replaces) so that the pair filter needs no lookup.
inline int FixtureLayer(const b2Fixture& f) {
    return f.GetFilterData().groupIndex;
}
inline int LayerSlot(int layer) {
    return layer & (kLayerCount - 1);
}
inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

// Sets the body's mass to exactly `mass`, keeping the inertia that its
// fixtures give, scaled to that mass.
void ApplyMass(b2Body& body, float mass);
// The mass Box2D will accept: a mass of 0 or below falls back to 1.
float UsableMass(const RigidBody& rb);
b2BodyType BodyTypeOf(const RigidBody& rb);

}  // namespace engine
