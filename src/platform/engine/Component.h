#pragma once
// Base of every piece attached to a scene object: engine parts (bodies,
// colliders, renderers, controls) and the game's behaviours.
#include "platform/engine/Handle.h"

namespace engine {

class Engine;
class SceneObject;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active along with all its parents.
    bool IsActiveAndEnabled() const;

    // A weak reference to this component.
    template <class T>
    Ref<T> RefTo(T* self) const;

protected:
    Component() = default;
    // Engine parts that need to react (colliders leave the physics world).
    virtual void OnEnabledChanged() {}
    virtual void OnActiveChanged() {}

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
};

}  // namespace engine
