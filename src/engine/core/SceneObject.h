#pragma once
// A scene object: name, tag, layer, shown/hidden, parent and children, a 2D
// transform (position, rotation about z, scale where a negative x mirrors) and
// its components in the order they were added.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;
struct PhysicsLink;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Engine& engine() const { return *engine_; }
    uint64_t id() const { return id_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Path of names from the root, "Root/Child/Grandchild", for messages.
    std::string Path() const;

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    // Shown/hidden. An object is active when it and all its parents are.
    bool activeSelf() const { return activeSelf_; }
    // Active itself and along all its parents (kept up to date on every change).
    bool IsActive() const { return activeInTree_; }
    void SetActive(bool active);

    SceneObject* parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t index) const;
    const std::vector<SceneObject*>& children() const { return children_; }
    // Keeps the local transform (the child moves with its new parent).
    void SetParent(SceneObject* parent);

    // Local transform, relative to the parent.
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    engine::Rotation LocalRotation() const { return localRotation_; }
    void SetLocalRotation(engine::Rotation r);
    Vec3 Scale() const { return localScale_; }
    void SetScale(Vec3 s);

    // World transform.
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    // (Qualified: inside this class the plain name is the accessor.)
    engine::Rotation Rotation() const;
    void SetRotation(engine::Rotation r);
    // Maps a point from this object's local space to the world (scale,
    // rotation, then translation, up through the parents).
    Vec2 LocalToWorld(Vec2 local) const;
    // The product of the scales up through the parents.
    Vec3 WorldScale() const;

    // Components.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* Get() const {
        for (auto& c : components_) {
            if constexpr (requires { T::kKind; }) {
                if (c->kind() != T::kKind) continue;
                if constexpr (std::is_same_v<T, typename T::KindRoot>) return static_cast<T*>(c.get());
            }
            if (T* t = As<T>(*c)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (T* t = As<T>(*c)) out.push_back(t);
        return out;
    }
    template <class T>
    Ref<T> GetRef() const {
        return Ref<T>(weak_from_this_const(), Get<T>());
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    ObjectRef ref() { return ObjectRef(weak_from_this(), this); }

    // Removal requested and not yet done.
    bool removalPending() const { return removalPending_; }
    bool keptAcrossScenes() const { return kept_; }

    // Bumped on every transform write, so the physics layer knows what moved.
    uint64_t transformVersion() const { return transformVersion_; }
    // Counts changes of the world scale only (own or a parent's scale, a new parent).
    uint64_t scaleVersion() const { return scaleVersion_; }
    // Set by the physics world while the object has a body or a collider in
    // it: transform writes are then reported there, so that a ray cast brings
    // in line only what moved instead of every body.
    std::unique_ptr<PhysicsLink> physicsLink_;

private:
    friend class Engine;
    // A class that nothing derives from is told by its exact type: a cast
    // that fails walks the whole class tree, several times slower in the
    // browser than natively, and lookups mostly fail until they find theirs.
    template <class T>
    static T* As(Component& c) {
        if constexpr (std::is_final_v<T>)
            return typeid(c) == typeid(T) ? static_cast<T*>(&c) : nullptr;
        else
            return dynamic_cast<T*>(&c);
    }
    void Attach(std::unique_ptr<Component> c);
    void ActiveChanged();
    void UpdateActiveInTree();
    void SetActiveInTree(bool active);
    void TransformChanged();
    void ScaleChanged();
    std::weak_ptr<SceneObject> weak_from_this_const() const { return const_cast<SceneObject*>(this)->weak_from_this(); }

    Engine* engine_;
    uint64_t id_;
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInTree_ = true;
    bool removalPending_ = false;
    bool kept_ = false;
    bool destroyed_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{};
    engine::Rotation localRotation_{};
    Vec3 localScale_{1, 1, 1};
    uint64_t transformVersion_ = 0;
    uint64_t scaleVersion_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
Ref<T> Component::RefTo(T* self) const {
    return Ref<T>(object_->weak_from_this(), self);
}

}  // namespace engine
