/*
 * Reaches the engine through the owning object and tells subclasses when the enabled flag really
 * changes, not when it is set again.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace engine {

Engine& Component::engine() const {
    return object_->engine();
}

void Component::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    OnEnabledChanged();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ && object_->IsActive();
}

}  // namespace engine
