#pragma once
// Base of every piece attached to a scene object: engine parts (bodies,
// colliders, renderers, controls) and the game's behaviours.
#include "engine/core/Handle.h"

#include <cstdint>

namespace engine {

class Engine;
class SceneObject;

// The engine parts the engine itself keeps lists of, told apart without a
// type lookup (contacts, attaching and removal do it for every component).
enum class ComponentKind : uint8_t { Other, Behaviour, RigidBody, Collider, SoundSource, Camera, Animator, Trail };

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    ComponentKind kind() const { return kind_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active along with all its parents.
    bool IsActiveAndEnabled() const;

    // A weak reference to this component.
    template <class T>
    Ref<T> RefTo(T* self) const;

protected:
    explicit Component(ComponentKind kind = ComponentKind::Other) : kind_(kind) {}
    // Engine parts that need to react (colliders leave the physics world).
    virtual void OnEnabledChanged() {}
    virtual void OnActiveChanged() {}

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    ComponentKind kind_;
};

}  // namespace engine
