#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

// Box2D's usual iteration counts: enough for stacked boxes, cheap for bullets.
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

bool ValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    std::fill(std::begin(meets), std::end(meets), 0xFFFFFFFFu);
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
}

PhysicsWorld::PhysicsWorld(Engine&) : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components may outlive the world (the engine clears its objects after
    // it): they must not reach back into it.
    impl_->CompactLists();
    for (RigidBody* rb : impl_->bodies) {
        rb->world_ = nullptr;
        rb->body_ = nullptr;
    }
    for (Collider* c : impl_->colliders) {
        c->world_ = nullptr;
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
    }
    auto unlink = [](SceneObject& o) { o.physicsLink_.reset(); };
    for (RigidBody* rb : impl_->bodies) unlink(rb->object());
    for (Collider* c : impl_->colliders) unlink(c->object());
}

void PhysicsWorld::SetGravity(Vec2 g) {
    impl_->world.SetGravity(ToB2(g));
}
Vec2 PhysicsWorld::Gravity() const {
    return FromB2(impl_->world.GetGravity());
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Write("physics: layers " + std::to_string(a) + " and " + std::to_string(b) +
                   " are not both within 0..31; nothing changed");
        return;
    }
    auto set = [collide](uint32_t& bits, int layer) { bits = collide ? bits | (1u << layer) : bits & ~(1u << layer); };
    set(impl_->meets[a], b);
    set(impl_->meets[b], a);
    // Existing contacts are checked again, and pairs kept apart so far are
    // looked for again.
    impl_->CompactLists();
    for (Collider* c : impl_->colliders) {
        int layer = c->object().layer();
        if (c->fixture_ && (layer == a || layer == b)) impl_->Refilter(*c);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    return ValidLayer(a) && ValidLayer(b) && ((impl_->meets[a] >> b) & 1u);
}

void PhysicsWorld::Step(float dt) {
    impl_->Sync();
    impl_->ApplyForces();
    impl_->world.Step(dt, kVelocityIterations, kPositionIterations);
    impl_->WriteBack();
}

std::vector<BegunContact> PhysicsWorld::TakeBegunContacts() {
    std::vector<BegunContact> out;
    out.swap(impl_->begun);
    return out;
}

void PhysicsWorld::TakeBegunContacts(std::vector<BegunContact>& into) {
    into.clear();
    into.swap(impl_->begun);
}

void PhysicsWorld::Attach(RigidBody& rb) {
    if (rb.world_) return;
    rb.world_ = this;
    rb.live_ = rb.IsActiveAndEnabled();
    impl_->bodies.Add(&rb);
    PhysicsLink& link = impl_->LinkOf(rb.object());
    link.body = &rb;
    impl_->Touch(link);
    // Colliders already on the object move from their fixed bodies onto this one.
    for (Collider* c : rb.object().GetAll<Collider>()) c->shapeDirty_ = true;
}

void PhysicsWorld::Attach(Collider& c) {
    if (c.world_) return;
    c.world_ = this;
    c.circle_ = dynamic_cast<CircleCollider*>(&c) != nullptr;
    c.live_ = c.IsActiveAndEnabled();
    c.shapeDirty_ = true;
    impl_->colliders.Add(&c);
    PhysicsLink& link = impl_->LinkOf(c.object());
    link.colliders.push_back(&c);
    impl_->Touch(link);
    impl_->FileByLayer(c);
}

void PhysicsWorld::Detach(RigidBody& rb) {
    if (rb.world_ != this) return;
    if (b2Body* b = BodyOf(rb)) {
        // Its colliders' fixtures go with it (SayGoodbye clears them).
        impl_->world.DestroyBody(b);
        rb.body_ = nullptr;
    }
    impl_->bodies.Remove(&rb);
    rb.world_ = nullptr;
    if (PhysicsLink* link = rb.object().physicsLink_.get()) link->body = nullptr;
    impl_->UnlinkIfEmpty(rb.object());
}

void PhysicsWorld::Detach(Collider& c) {
    if (c.world_ != this) return;
    impl_->DropFixture(c);
    impl_->colliders.Remove(&c);
    std::erase_if(impl_->begun, [&c](const BegunContact& k) { return k.a == &c || k.b == &c; });
    c.world_ = nullptr;
    impl_->Unfile(c);
    if (PhysicsLink* link = c.object().physicsLink_.get()) std::erase(link->colliders, &c);
    impl_->UnlinkIfEmpty(c.object());
}

void PhysicsWorld::Refresh(Collider& c) {
    if (c.world_ != this) return;
    c.live_ = c.IsActiveAndEnabled();
    impl_->FileByLayer(c);  // a layer change comes here too
    // Switched off at once, so that rays cast right after miss it; switched
    // on at the next sync.
    if (!c.live_)
        impl_->DropFixture(c);
    else if (PhysicsLink* link = c.object().physicsLink_.get())
        impl_->Touch(*link);
}

void PhysicsWorld::Refresh(RigidBody& rb) {
    if (rb.world_ != this) return;
    rb.live_ = rb.IsActiveAndEnabled();
    b2Body* b = BodyOf(rb);
    if (!b || b->IsEnabled() == rb.live_) return;
    b->SetEnabled(rb.live_);
    // Asleep, it would not look for the contacts it now has.
    if (rb.live_) b->SetAwake(true);
}

void PhysicsWorld::NoteMoved(SceneObject& object) {
    if (&object == impl_->writingBack || !object.physicsLink_) return;
    impl_->Touch(*object.physicsLink_);
}

RayHit PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float length, LayerMask mask) const {
    return impl_->Raycast(origin, direction, length, mask);
}

size_t PhysicsWorld::BodyCount() const {
    return size_t(impl_->world.GetBodyCount());
}

void* PhysicsWorld::rawWorld() const {
    return &impl_->world;
}

}  // namespace engine

// Box2D times the parts of every step for a profile (b2World::GetProfile)
// that nothing here reads: on Linux each of the dozen reads a step is a
// gettimeofday, an eighth of a headless round's time (the browser's build of
// it reads no clock). Its timer is defined here instead, doing nothing: calls
// from the shared library go through its procedure linkage table and find
// these first, and a static build takes these instead of its own. In this
// file because it is always linked: a file of their own would stay in the
// engine's archive, which nothing else pulls them from.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0.0f;
}
