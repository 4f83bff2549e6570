// Keeping Box2D and the scene in line. Objects are authoritative for moves
// made by code; bodies are authoritative for where physics took them.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/WorldLimits.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

// Smallest box side Box2D can give a mass to; a zero scale would abort it.
constexpr float kMinExtent = b2_linearSlop;

bool Finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Box2D aborts on negative drag, density or friction: settings below 0 count as 0.
float NonNegative(float v) {
    return v >= 0 ? v : 0;
}
// Box2D's own checks abort on a shape past what floats compute soundly (a box
// 1e20 wide, or one whose corners round together far from its body): the
// loader refuses such values, and a shape that code or nested scales carry
// past them is held at the bound.
float Extent(float v) {
    return std::isfinite(v) ? std::clamp(std::fabs(v), kMinExtent, limits::kLongestShape) : kMinExtent;
}
b2Vec2 OffsetOf(Vec2 v) {
    if (!Finite(v)) return {0, 0};
    return {std::clamp(v.x, -limits::kLongestShape, limits::kLongestShape),
            std::clamp(v.y, -limits::kLongestShape, limits::kLongestShape)};
}

void Warn(const SceneObject& o, const std::string& what) {
    Log::Write("physics: '" + o.Path() + "' " + what);
}

// Box2D aborts on an angle that is not finite (rotations that add up beyond
// a float on the way): such a body stays unturned.
float AngleOf(const SceneObject& o) {
    float angle = o.Rotation().Degrees() / kRadToDeg;
    return std::isfinite(angle) ? angle : 0.0f;
}

struct Shape {
    Vec2 extent;  // box size, or the circle's radius in x
    Vec2 offset;
};

// Mirroring (a negative scale) keeps the shape; the offset is mirrored with it.
Vec2 LocalExtent(const Collider& c) {
    if (c.circle_) return {static_cast<const CircleCollider&>(c).radius, 0};
    return static_cast<const BoxCollider&>(c).size;
}

Shape ShapeOf(const Collider& c) {
    Vec3 s = c.object().WorldScale();
    Vec2 magnitude{std::fabs(s.x), std::fabs(s.y)};
    Shape out{{}, {c.offset.x * s.x, c.offset.y * s.y}};
    if (c.circle_) {
        out.extent = {static_cast<const CircleCollider&>(c).radius * std::max(magnitude.x, magnitude.y), 0};
    } else {
        Vec2 size = static_cast<const BoxCollider&>(c).size;
        out.extent = {size.x * magnitude.x, size.y * magnitude.y};
    }
    return out;
}

// A shape the physics gets only held at its bounds.
bool Held(const Shape& s) {
    return !Finite(s.extent) || !Finite(s.offset) || std::fabs(s.extent.x) > limits::kLongestShape ||
           std::fabs(s.extent.y) > limits::kLongestShape || std::fabs(s.offset.x) > limits::kLongestShape ||
           std::fabs(s.offset.y) > limits::kLongestShape;
}

void WarnBadBodySettings(const RigidBody& rb) {
    const SceneObject& o = rb.object();
    if (rb.bodyType != "dynamic" && rb.bodyType != "kinematic" && rb.bodyType != "static")
        Warn(o, "has body type '" + rb.bodyType + "' (dynamic, kinematic or static); using dynamic");
    if (UsableMass(rb) != rb.mass) Warn(o, "has mass " + std::to_string(rb.mass) + "; using 1");
    if (NonNegative(rb.linearDrag) != rb.linearDrag || NonNegative(rb.angularDrag) != rb.angularDrag)
        Warn(o, "has a drag below 0; using 0");
}

}  // namespace

float UsableMass(const RigidBody& rb) {
    return rb.mass > 0 && std::isfinite(rb.mass) ? rb.mass : 1.0f;
}

b2BodyType BodyTypeOf(const RigidBody& rb) {
    switch (rb.type()) {
        case RigidBody::Type::Kinematic: return b2_kinematicBody;
        case RigidBody::Type::Static: return b2_staticBody;
        case RigidBody::Type::Dynamic: break;
    }
    return b2_dynamicBody;
}

void ApplyMass(b2Body& body, float mass) {
    if (body.GetType() != b2_dynamicBody) return;
    body.ResetMassData();
    b2MassData md;
    body.GetMassData(&md);
    // Inertia about the centre scales with the mass; Box2D takes it about the
    // body's origin and refuses a value that leaves nothing about the centre.
    float centre2 = b2Dot(md.center, md.center);
    float aboutCentre = (md.I - md.mass * centre2) * (mass / md.mass);
    md.I = aboutCentre + mass * centre2;
    if (!(md.I - mass * centre2 > 0)) md.I = 0;
    md.mass = mass;
    body.SetMassData(&md);
}

void PhysicsWorld::Impl::CompactLists() {
    bodies.Compact();
    colliders.Compact();
    for (auto& list : byLayer) list.Compact();
}

void PhysicsWorld::Impl::Sync() {
    CompactLists();
    for (RigidBody* rb : bodies) {
        if (!rb->body_) {
            CreateBody(*rb);
            continue;
        }
        ApplySettings(*rb);
        PushMove(*rb);
    }
    for (Collider* c : colliders) SyncCollider(*c, true);
    for (PhysicsLink* link : touched) link->touched = false;
    touched.clear();
}

// Bodies before colliders, as the whole sync does, so that a new collider
// finds its new body.
void PhysicsWorld::Impl::SyncTouched() {
    for (PhysicsLink* link : touched) {
        RigidBody* rb = link->body;
        if (!rb) continue;
        if (rb->body_)
            PushMove(*rb);
        else
            CreateBody(*rb);
    }
    for (PhysicsLink* link : touched) {
        for (Collider* c : link->colliders) SyncCollider(*c, false);
        link->touched = false;
    }
    touched.clear();
}

PhysicsLink& PhysicsWorld::Impl::LinkOf(SceneObject& object) {
    if (!object.physicsLink_) object.physicsLink_ = std::make_unique<PhysicsLink>();
    return *object.physicsLink_;
}

void PhysicsWorld::Impl::Touch(PhysicsLink& link) {
    if (link.touched) return;
    link.touched = true;
    touched.push_back(&link);
}

void PhysicsWorld::Impl::UnlinkIfEmpty(SceneObject& object) {
    PhysicsLink* link = object.physicsLink_.get();
    if (!link || link->body || !link->colliders.empty()) return;
    if (link->touched) std::erase(touched, link);
    object.physicsLink_.reset();
}

void PhysicsWorld::Impl::CreateBody(RigidBody& rb) {
    SceneObject& o = rb.object();
    WarnBadBodySettings(rb);
    Vec3 p = o.Position();
    b2BodyDef def;
    def.type = BodyTypeOf(rb);
    if (Finite(p.xy()))
        def.position = {p.x, p.y};
    else
        Warn(o, "has no finite position; its body starts at (0, 0)");
    if (!std::isfinite(o.Rotation().Degrees())) Warn(o, "has no finite rotation; its body starts unturned");
    def.angle = AngleOf(o);
    if (Finite(rb.velocity_)) def.linearVelocity = ToB2(rb.velocity_);
    def.gravityScale = rb.gravityScale;
    def.linearDamping = NonNegative(rb.linearDrag);
    def.angularDamping = NonNegative(rb.angularDrag);
    def.fixedRotation = rb.fixedRotation;
    def.bullet = rb.bullet;
    def.enabled = rb.live_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    b2Body* b = world.CreateBody(&def);
    ApplyMass(*b, UsableMass(rb));
    rb.body_ = b;
    rb.syncedVersion_ = o.transformVersion();
    rb.writtenPosition_ = FromB2(def.position);
    rb.writtenAngle_ = def.angle;
    rb.NoteSettingsApplied();
}

void PhysicsWorld::Impl::ApplySettings(RigidBody& rb) {
    // Nothing changed since the last time (NaN never compares equal, so an
    // unusable value keeps being looked at, as before).
    if (rb.SettingsApplied()) return;
    rb.NoteSettingsApplied();
    b2Body& b = *BodyOf(rb);
    bool changed = false;
    auto differs = [&changed](auto current, auto wanted) {
        changed |= current != wanted;
        return current != wanted;
    };
    // Type and fixed rotation reset the mass, so the mass comes after them.
    if (b2BodyType t = BodyTypeOf(rb); differs(b.GetType(), t)) b.SetType(t);
    if (differs(b.IsFixedRotation(), rb.fixedRotation)) b.SetFixedRotation(rb.fixedRotation);
    if (differs(b.GetGravityScale(), rb.gravityScale)) b.SetGravityScale(rb.gravityScale);
    if (float d = NonNegative(rb.linearDrag); differs(b.GetLinearDamping(), d)) b.SetLinearDamping(d);
    if (float d = NonNegative(rb.angularDrag); differs(b.GetAngularDamping(), d)) b.SetAngularDamping(d);
    if (differs(b.IsBullet(), rb.bullet)) b.SetBullet(rb.bullet);
    if (b.GetType() == b2_dynamicBody && differs(b.GetMass(), UsableMass(rb))) ApplyMass(b, UsableMass(rb));
    if (changed) b.SetAwake(true);
}

void PhysicsWorld::Impl::PushMove(RigidBody& rb) {
    b2Body& b = *BodyOf(rb);
    SceneObject& o = rb.object();
    uint64_t version = o.transformVersion();
    if (version == rb.syncedVersion_) return;
    rb.syncedVersion_ = version;
    Vec2 p = o.Position().xy();
    if (!Finite(p)) {
        Warn(o, "was moved to a position that is not finite; its body stays");
        return;
    }
    // A move by code: the body jumps there and keeps its velocity.
    float angle = AngleOf(o);
    b.SetTransform(ToB2(p), angle);
    b.SetAwake(true);
    rb.writtenPosition_ = p;
    rb.writtenAngle_ = angle;
}

void PhysicsWorld::Impl::SyncCollider(Collider& c, bool settings) {
    if (!c.live_) return;
    b2Fixture* f = FixtureOf(c);
    if (c.shapeDirty_ || !f) {
        BuildFixture(c);
        return;
    }
    // The shape follows the object's scale and the collider's own fields,
    // whichever code changed.
    SceneObject& o = c.object();
    const uint64_t version = o.transformVersion();
    const Vec2 local = LocalExtent(c);
    if (o.scaleVersion() != c.shapeVersion_ || local != c.checkedExtent_ || c.offset != c.checkedOffset_) {
        Shape s = ShapeOf(c);
        if (s.extent != c.builtExtent_ || s.offset != c.builtOffset_) {
            BuildFixture(c);
            return;
        }
        c.shapeVersion_ = o.scaleVersion();
        c.checkedExtent_ = local;
        c.checkedOffset_ = c.offset;
    }
    if (version != c.syncedVersion_) {
        c.syncedVersion_ = version;
        if (auto* own = static_cast<b2Body*>(c.ownBody_)) {
            Vec2 p = o.Position().xy();
            if (Finite(p)) {
                own->SetTransform(ToB2(p), AngleOf(o));
                WakeNeighbours(*f);
            }
        }
    }
    // Rays read layers themselves and meet triggers too: the rest is for contacts.
    if (!settings) return;
    Collider::Applied wanted = c.Settings();
    if (wanted == c.applied_) return;
    c.applied_ = wanted;
    if (o.layer() != c.syncedLayer_) {
        c.syncedLayer_ = o.layer();
        Refilter(c);
    }
    if (f->IsSensor() != c.isTrigger) f->SetSensor(c.isTrigger);
    if (f->GetFriction() != NonNegative(c.friction)) f->SetFriction(NonNegative(c.friction));
    if (f->GetRestitution() != c.bounciness) f->SetRestitution(c.bounciness);
    if (f->GetDensity() != NonNegative(c.density)) {
        f->SetDensity(NonNegative(c.density));
        if (RigidBody* rb = RigidBodyOf(f->GetBody())) ApplyMass(*f->GetBody(), UsableMass(*rb));
    }
}

void PhysicsWorld::Impl::BuildFixture(Collider& c) {
    DropFixture(c);
    SceneObject& o = c.object();
    RigidBody* rb = c.attachedBody();
    b2Body* home = rb && rb->world_ == &owner ? BodyOf(*rb) : nullptr;
    if (!home) {
        // A collider without a body stands as a fixed body of its own.
        Vec2 p = o.Position().xy();
        b2BodyDef def;
        def.type = b2_staticBody;
        if (Finite(p)) def.position = ToB2(p);
        def.angle = AngleOf(o);
        home = world.CreateBody(&def);
        c.ownBody_ = home;
    }

    Shape s = ShapeOf(c);
    if (Held(s))
        Warn(o, "has a collider larger or farther from its object than " + std::to_string(int(limits::kLongestShape)) +
                    " units; it is held there");
    b2Vec2 offset = OffsetOf(s.offset);
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (c.circle_) {
        circle.m_radius = Extent(s.extent.x);
        circle.m_p = offset;
        def.shape = &circle;
    } else {
        box.SetAsBox(Extent(s.extent.x) * 0.5f, Extent(s.extent.y) * 0.5f, offset, 0);
        def.shape = &box;
    }
    if (NonNegative(c.density) != c.density || NonNegative(c.friction) != c.friction)
        Warn(o, "has a collider density or friction below 0; using 0");
    def.friction = NonNegative(c.friction);
    def.restitution = c.bounciness;
    def.density = NonNegative(c.density);
    def.isSensor = c.isTrigger;
    def.filter.groupIndex = int16_t(LayerSlot(o.layer()));
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    b2Fixture* f = home->CreateFixture(&def);

    c.fixture_ = f;
    c.shapeDirty_ = false;
    c.builtExtent_ = s.extent;
    c.builtOffset_ = s.offset;
    c.syncedVersion_ = o.transformVersion();
    c.shapeVersion_ = o.scaleVersion();
    c.checkedExtent_ = LocalExtent(c);
    c.checkedOffset_ = c.offset;
    c.applied_ = c.Settings();
    c.syncedLayer_ = o.layer();
    if (c.ownBody_) {
        WakeNeighbours(*f);
    } else {
        ApplyMass(*home, UsableMass(*rb));
        home->SetAwake(true);
    }
}

void PhysicsWorld::Impl::DropFixture(Collider& c) {
    if (auto* own = static_cast<b2Body*>(c.ownBody_)) {
        world.DestroyBody(own);
        c.ownBody_ = nullptr;
    } else if (b2Fixture* f = FixtureOf(c)) {
        b2Body* host = f->GetBody();
        host->DestroyFixture(f);
        if (RigidBody* rb = RigidBodyOf(host)) ApplyMass(*host, UsableMass(*rb));
    }
    c.fixture_ = nullptr;
}

void PhysicsWorld::Impl::ApplyForces() {
    // A force acts for one step: Box2D clears it after the step, and so do we.
    for (RigidBody* rb : bodies) {
        Vec2 force = rb->force_;
        if (force.x == 0 && force.y == 0) continue;
        rb->force_ = {};
        b2Body* b = BodyOf(*rb);
        if (!b || !rb->live_) continue;
        if (Finite(force))
            b->ApplyForceToCenter(ToB2(force), true);
        else
            Warn(rb->object(), "was given a force that is not finite; it is dropped");
    }
}

void PhysicsWorld::Impl::WriteBack() {
    for (RigidBody* rb : bodies) {
        b2Body* b = BodyOf(*rb);
        if (!b || b->GetType() == b2_staticBody || !b->IsEnabled()) continue;
        // Compared with what the object last saw rather than asking whether the
        // body is awake: a body that fell asleep in this step still moved.
        Vec2 p = FromB2(b->GetPosition());
        float angle = b->GetAngle();
        bool moved = p != rb->writtenPosition_;
        bool turned = !rb->fixedRotation && angle != rb->writtenAngle_;
        if (!moved && !turned) continue;
        SceneObject& o = rb->object();
        writingBack = &o;
        if (moved) {
            // A root's depth is its own: no need to work out its world transform.
            float z = o.parent() ? o.Position().z : o.LocalPosition().z;
            o.SetPosition({p, z});
            rb->writtenPosition_ = p;
        }
        if (turned) {
            o.SetRotation(Rotation::FromDegrees(angle * kRadToDeg));
            rb->writtenAngle_ = angle;
        }
        writingBack = nullptr;
        rb->syncedVersion_ = o.transformVersion();
    }
}

}  // namespace engine
