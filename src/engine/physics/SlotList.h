#pragma once
// A list of pointers that lets an entry go in constant time: it leaves a
// hole, and the holes close, keeping the order, at the next Compact(). Each
// entry keeps its own index in the member `Slot`. Private to src/engine/physics.
#include <cstddef>
#include <vector>

namespace engine {

template <class T, int T::*Slot>
class SlotList {
public:
    void Add(T* item) {
        item->*Slot = int(items_.size());
        items_.push_back(item);
    }
    void Remove(T* item) {
        int slot = item->*Slot;
        if (slot < 0 || size_t(slot) >= items_.size() || items_[size_t(slot)] != item) return;
        items_[size_t(slot)] = nullptr;
        item->*Slot = -1;
        holes_ = true;
    }
    void Compact() {
        if (!holes_) return;
        size_t kept = 0;
        for (T* item : items_) {
            if (!item) continue;
            item->*Slot = int(kept);
            items_[kept++] = item;
        }
        items_.resize(kept);
        holes_ = false;
    }
    // Holes read as null until the next Compact().
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    size_t size() const { return items_.size(); }

private:
    std::vector<T*> items_;
    bool holes_ = false;
};

}  // namespace engine
