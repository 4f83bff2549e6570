// What Box2D reports back: begun contacts, the layer filter, fixtures that
// go with their body, ray casts and overlap queries.
#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    begun.push_back({ColliderOf(a), ColliderOf(b), a->IsSensor() || b->IsSensor()});
}

// Box2D's own category bits hold only 16 layers; the scene has kLayerCount.
bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return (meets[FixtureLayer(*a)] >> FixtureLayer(*b)) & 1u;
}

void PhysicsWorld::Impl::SayGoodbye(b2Fixture* fixture) {
    // The body went (its object's body was detached): the collider builds
    // again on whatever body it has at the next sync.
    Collider* c = ColliderOf(fixture);
    c->fixture_ = nullptr;
    c->shapeDirty_ = true;
    if (PhysicsLink* link = c->object().physicsLink_.get()) Touch(*link);
}

namespace {

class NearestHit : public b2RayCastCallback {
public:
    explicit NearestHit(LayerMask mask) : mask_(mask) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Collider* c = ColliderOf(fixture);
        if (!mask_.Contains(LayerSlot(c->object().layer()))) return -1.0f;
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

    // Box2D's own test of one fixture against the ray, clipped at the nearest
    // hit so far, as the world's ray cast does it.
    float Test(b2Fixture& fixture, int child, const b2RayCastInput& ray) {
        b2RayCastInput clipped = ray;
        if (best) clipped.maxFraction = bestFraction;
        b2RayCastOutput out;
        if (!fixture.RayCast(&out, clipped, child)) return clipped.maxFraction;
        b2Vec2 point = (1.0f - out.fraction) * ray.p1 + out.fraction * ray.p2;
        return ReportFixture(&fixture, point, out.normal, out.fraction);
    }

    LayerMask mask() const { return mask_; }

private:
    LayerMask mask_;
};

// The broad phase's walk along the ray, passing over fixtures on other
// layers before any shape test.
class MaskedWalk {
public:
    MaskedWalk(const b2BroadPhase& broadPhase, NearestHit& nearest) : broadPhase_(broadPhase), nearest_(nearest) {}
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase_.GetUserData(proxyId));
        b2Fixture& f = *proxy->fixture;
        if (!nearest_.mask().Contains(ColliderOf(&f)->listedLayer_)) return input.maxFraction;
        return nearest_.Test(f, proxy->childIndex, input);
    }

private:
    const b2BroadPhase& broadPhase_;
    NearestHit& nearest_;
};

// Up to this many colliders on a ray's layers are tested one by one.
constexpr size_t kDirectRayLimit = 48;

// Whether the part of the ray up to `maxFraction` meets the box. A fixture's
// broad-phase box holds its shape with a margin, so a ray that misses the box
// misses the shape: the shape's own test is spared.
bool RayMeetsBox(const b2RayCastInput& ray, float maxFraction, const b2AABB& box) {
    float low = 0, high = maxFraction;
    const b2Vec2 d = ray.p2 - ray.p1;
    const float start[2] = {ray.p1.x, ray.p1.y}, step[2] = {d.x, d.y};
    // A little wider still, so that rounding never loses a grazing hit.
    const float m = b2_linearSlop;
    const float lower[2] = {box.lowerBound.x - m, box.lowerBound.y - m};
    const float upper[2] = {box.upperBound.x + m, box.upperBound.y + m};
    for (int axis = 0; axis < 2; ++axis) {
        if (step[axis] == 0) {
            if (start[axis] < lower[axis] || start[axis] > upper[axis]) return false;
            continue;
        }
        float t1 = (lower[axis] - start[axis]) / step[axis];
        float t2 = (upper[axis] - start[axis]) / step[axis];
        if (t1 > t2) std::swap(t1, t2);
        low = std::max(low, t1);
        high = std::min(high, t2);
        if (low > high) return false;
    }
    return true;
}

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
    if ((d.x == 0 && d.y == 0) || !(length > 1e-6f) || !std::isfinite(length) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y))
        return hit;
    SyncTouched();
    NearestHit nearest(mask);
    b2RayCastInput ray;
    ray.p1 = ToB2(origin);
    ray.p2 = ray.p1 + length * ToB2(d);
    ray.maxFraction = 1;
    size_t candidates = 0;
    for (uint32_t bits = mask.bits; bits; bits &= bits - 1) candidates += byLayer[std::countr_zero(bits)].size();
    if (candidates <= kDirectRayLimit) {
        for (uint32_t bits = mask.bits; bits; bits &= bits - 1) {
            for (Collider* c : byLayer[std::countr_zero(bits)]) {
                b2Fixture* f = c ? FixtureOf(*c) : nullptr;
                // A switched-off body keeps its fixtures out of the broad phase.
                if (!f || !f->GetBody()->IsEnabled()) continue;
                // Boxes and circles, the only shapes built, are one piece each.
                float reach = nearest.best ? nearest.bestFraction : ray.maxFraction;
                if (RayMeetsBox(ray, reach, f->GetAABB(0))) nearest.Test(*f, 0, ray);
            }
        }
    } else {
        MaskedWalk walk(world.GetContactManager().m_broadPhase, nearest);
        world.GetContactManager().m_broadPhase.RayCast(&walk, ray);
    }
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
    for (b2ContactEdge* e = fixture.GetBody()->GetContactList(); e; e = e->next) e->other->SetAwake(true);
    WakeBodies wake(fixture);
    for (int i = 0; i < fixture.GetShape()->GetChildCount(); ++i) world.QueryAABB(&wake, fixture.GetAABB(i));
}

// A pair that the layers allow again needs one side awake to be checked.
void PhysicsWorld::Impl::Refilter(Collider& c) {
    b2Fixture* f = FixtureOf(c);
    b2Filter filter = f->GetFilterData();
    filter.groupIndex = int16_t(LayerSlot(c.syncedLayer_));
    f->SetFilterData(filter);  // refilters its contacts
    if (c.ownBody_)
        WakeNeighbours(*f);
    else
        f->GetBody()->SetAwake(true);
}

}  // namespace engine

namespace engine {

void PhysicsWorld::Impl::FileByLayer(Collider& c) {
    int layer = LayerSlot(c.object().layer());
    if (layer == c.listedLayer_) return;
    Unfile(c);
    byLayer[layer].Add(&c);
    c.listedLayer_ = layer;
}

void PhysicsWorld::Impl::Unfile(Collider& c) {
    if (c.listedLayer_ < 0) return;
    byLayer[c.listedLayer_].Remove(&c);
    c.listedLayer_ = -1;
}

}  // namespace engine
