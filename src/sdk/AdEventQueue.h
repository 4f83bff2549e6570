#pragma once
// Events raised on any thread, run on the main thread in the order raised.
#include <deque>
#include <functional>
#include <mutex>

namespace sdk {

class AdEventQueue {
public:
    void Post(std::function<void()> event);
    // Runs the events queued so far, on the calling thread; events posted by
    // them wait for the next drain. Returns how many ran.
    size_t Drain();
    size_t PendingCount() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> events_;
};

}  // namespace sdk
