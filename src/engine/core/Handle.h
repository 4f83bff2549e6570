#pragma once
// Weak references to scene objects and their components. A reference to an
// object that has been removed reads as empty instead of dangling.
#include <memory>

namespace engine {

class SceneObject;

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(std::weak_ptr<SceneObject> owner, T* ptr) : owner_(std::move(owner)), ptr_(ptr) {}
    template <class U>
    Ref(const Ref<U>& o) : owner_(o.owner()), ptr_(o.raw()) {}

    T* get() const { return owner_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }

    const std::weak_ptr<SceneObject>& owner() const { return owner_; }
    T* raw() const { return ptr_; }

private:
    std::weak_ptr<SceneObject> owner_;
    T* ptr_ = nullptr;
};

using ObjectRef = Ref<SceneObject>;

}  // namespace engine
