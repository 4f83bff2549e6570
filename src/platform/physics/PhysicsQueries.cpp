// What Box2D reports back: begun contacts, the layer filter, fixtures that
// go with their body, ray casts and overlap queries.
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace engine {

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    begun.push_back({ColliderOf(a), ColliderOf(b), a->IsSensor() || b->IsSensor()});
}

// Box2D's own category bits hold only 16 layers; the scene has 32.
bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    int la = ColliderOf(a)->object().layer() & 31;
    int lb = ColliderOf(b)->object().layer() & 31;
    return (meets[la] >> lb) & 1u;
}

void PhysicsWorld::Impl::SayGoodbye(b2Fixture* fixture) {
    // The body went (its object's body was detached): the collider builds
    // again on whatever body it has at the next sync.
    Collider* c = ColliderOf(fixture);
    c->fixture_ = nullptr;
    c->shapeDirty_ = true;
}

namespace {

class NearestHit : public b2RayCastCallback {
public:
    explicit NearestHit(LayerMask mask) : mask_(mask) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        Collider* c = ColliderOf(fixture);
        if (!mask_.Contains(c->object().layer() & 31)) return -1.0f;
        // Reports come in no particular order: keep the nearest, and clip the
        // ray there so that farther ones stop coming.
        if (!best || fraction < bestFraction) {
            best = c;
            bestFraction = fraction;
            bestPoint = point;
            bestNormal = normal;
        }
        return fraction;
    }

    Collider* best = nullptr;
    float bestFraction = 0;
    b2Vec2 bestPoint{0, 0};
    b2Vec2 bestNormal{0, 0};

private:
    LayerMask mask_;
};

class WakeBodies : public b2QueryCallback {
public:
    explicit WakeBodies(const b2Fixture& self) : self_(self) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (fixture->GetBody() != self_.GetBody()) fixture->GetBody()->SetAwake(true);
        return true;
    }

private:
    const b2Fixture& self_;
};

}  // namespace

RayHit PhysicsWorld::Impl::Raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask) {
    RayHit hit;
    Vec2 d = direction.Normalized();
    if ((d.x == 0 && d.y == 0) || !(length > 1e-6f) || !std::isfinite(length) ||
        !std::isfinite(origin.x) || !std::isfinite(origin.y))
        return hit;
    Sync(false);
    NearestHit nearest(mask);
    b2Vec2 from = ToB2(origin);
    world.RayCast(&nearest, from, from + length * ToB2(d));
    if (!nearest.best) return hit;
    hit.point = FromB2(nearest.bestPoint);
    hit.normal = FromB2(nearest.bestNormal);
    hit.fraction = nearest.bestFraction;
    hit.distance = nearest.bestFraction * length;
    hit.collider = nearest.best;
    hit.object = &nearest.best->object();
    return hit;
}

// A sleeping body's contacts are not checked at all: a fixed collider that
// appears, moves or changes layers wakes the bodies it touched and the ones
// it now overlaps, or their contacts would never begin or end.
void PhysicsWorld::Impl::WakeNeighbours(b2Fixture& fixture) {
    for (b2ContactEdge* e = fixture.GetBody()->GetContactList(); e; e = e->next)
        e->other->SetAwake(true);
    WakeBodies wake(fixture);
    for (int i = 0; i < fixture.GetShape()->GetChildCount(); ++i)
        world.QueryAABB(&wake, fixture.GetAABB(i));
}

// A pair that the layers allow again needs one side awake to be checked.
void PhysicsWorld::Impl::Refilter(Collider& c) {
    b2Fixture* f = FixtureOf(c);
    f->Refilter();
    if (c.ownBody_) WakeNeighbours(*f);
    else f->GetBody()->SetAwake(true);
}

}  // namespace engine
