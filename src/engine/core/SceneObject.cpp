/*
 * Keeps a tree of objects that store local transforms and work out world values by walking up the
 * parents. Setters change the local state first, then pass the change down the subtree as version
 * counts, physics notices and cached active flags. Child and parent links are plain pointers,
 * while components are owned.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLink.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), id_(engine.NextObjectId()), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

void SceneObject::SetTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    engine_->OnTagChanged(*this, old);
}

void SceneObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    // Children have layers of their own, so only this object's colliders are refreshed.
    for (auto* c : GetAll<Collider>()) engine_->physics().Refresh(*c);
}

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    UpdateActiveInTree();
}

// Every flag below is right before any part hears of the change.
void SceneObject::UpdateActiveInTree() {
    // The parent's cached flag already covers all its ancestors. Under a hidden parent the result
    // stays false, so nothing is announced.
    bool now = activeSelf_ && (!parent_ || parent_->activeInTree_);
    if (now == activeInTree_) return;
    SetActiveInTree(now);
    ActiveChanged();
}

// A child switched off itself is skipped with its subtree, which is inactive whatever happens
// above.
void SceneObject::SetActiveInTree(bool active) {
    activeInTree_ = active;
    for (auto* child : children_)
        if (child->activeSelf_) child->SetActiveInTree(active);
}

void SceneObject::ActiveChanged() {
    for (auto& c : components_) c->OnActiveChanged();
    for (auto* child : children_)
        if (child->activeSelf_) child->ActiveChanged();
    engine_->OnActiveChanged(*this);
}

SceneObject* SceneObject::Child(size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

// The new parent must not lie in this object's own subtree, or the walks along parent_ would never
// end.
void SceneObject::SetParent(SceneObject* parent) {
    if (parent == parent_) return;
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    ScaleChanged();
    TransformChanged();
    UpdateActiveInTree();
}

void SceneObject::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    TransformChanged();
}

void SceneObject::SetLocalRotation(engine::Rotation r) {
    localRotation_ = r;
    TransformChanged();
}

void SceneObject::SetScale(Vec3 s) {
    localScale_ = s;
    ScaleChanged();
    TransformChanged();
}

// With scale 2, a turn of 90 degrees and position (5, 0), the point (1, 0) becomes (2, 0), then
// (0, 2), then (5, 2).
Vec2 SceneObject::LocalToWorld(Vec2 p) const {
    Vec2 q{p.x * localScale_.x, p.y * localScale_.y};
    q = localRotation_.Rotate(q) + localPosition_.xy();
    return parent_ ? parent_->LocalToWorld(q) : q;
}

namespace {
// Inverse of LocalToWorld for one object's own transform.
Vec2 UndoLocal(Vec2 p, Vec3 position, Rotation rotation, Vec3 scale) {
    Vec2 q = p - position.xy();
    Rotation inverse{0, 0, -rotation.z, rotation.w};
    q = inverse.Rotate(q);
    // A zero scale cannot be undone, so that axis gives 0 instead of a division by zero.
    return {scale.x != 0 ? q.x / scale.x : 0, scale.y != 0 ? q.y / scale.y : 0};
}
}  // namespace

Vec3 SceneObject::Position() const {
    if (!parent_) return localPosition_;
    // Depth ignores scale and rotation: the z values simply add up.
    float z = localPosition_.z;
    for (const SceneObject* o = parent_; o; o = o->parent_) z += o->localPosition_.z;
    return Vec3(LocalToWorld({0, 0}), z);
}

void SceneObject::SetPosition(Vec3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    // The parent's world point that maps to p, then into the parent's space.
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = parent_; o; o = o->parent_) chain.push_back(o);
    Vec2 q = p.xy();
    float z = p.z;
    // Undone from the root inward, the reverse of LocalToWorld. With a root at x 10 and a parent
    // at x 2 with scale 2, world x 16 becomes 6, then (6 - 2) / 2 = 2.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        q = UndoLocal(q, (*it)->localPosition_, (*it)->localRotation_, (*it)->localScale_);
        z -= (*it)->localPosition_.z;
    }
    SetLocalPosition(Vec3(q, z));
}

engine::Rotation SceneObject::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void SceneObject::SetRotation(engine::Rotation r) {
    if (!parent_) {
        SetLocalRotation(r);
        return;
    }
    engine::Rotation p = parent_->Rotation();
    // World rotation is parent times local, so the parent's inverse goes in front: 90 degrees
    // under a parent at 30 stores 60.
    SetLocalRotation(engine::Rotation{0, 0, -p.z, p.w} * r);
}

Vec3 SceneObject::WorldScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* o = parent_; o; o = o->parent_)
        s = {s.x * o->localScale_.x, s.y * o->localScale_.y, s.z * o->localScale_.z};
    return s;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    // Set before the engine is told, so the component already knows its object by then.
    c->object_ = this;
    components_.push_back(std::move(c));
    engine_->OnComponentAttached(*components_.back());
}

void SceneObject::ScaleChanged() {
    ++scaleVersion_;
    for (auto* child : children_) child->ScaleChanged();
}

void SceneObject::TransformChanged() {
    // Descendants are bumped too, since their world place depends on this one. Writing an equal
    // value also counts.
    ++transformVersion_;
    if (physicsLink_) engine_->physics().NoteMoved(*this);
    for (auto* child : children_) child->TransformChanged();
}

}  // namespace engine
