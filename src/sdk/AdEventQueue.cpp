#include "sdk/AdEventQueue.h"

#include <utility>

namespace sdk {

void AdEventQueue::Post(std::function<void()> event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

size_t AdEventQueue::Drain() {
    // Take the batch out first: a handler may post (a close requests a new
    // load) and must not run under the lock.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(events_);
    }
    for (auto& event : batch) event();
    return batch.size();
}

size_t AdEventQueue::PendingCount() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

}  // namespace sdk
