/*
 * Charges one token for each request let through and works out the refill from the time since the
 * key's last call, so no timer is needed.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace server {

namespace {
// Past this many keys, the full buckets are dropped: they hold nothing a
// fresh bucket would not.
constexpr size_t kKeysKept = 100000;
}  // namespace

int RateLimiter::Take(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (buckets_.size() > kKeysKept) Forget(now);
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{perMinute_, now});
    Bucket& b = it->second;
    double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(perMinute_, b.tokens + seconds * perMinute_ / 60.0);
    // Stored on a refusal too, or the next call would count the same seconds again.
    b.at = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    // At 6 a minute, an empty bucket waits ceil(1.0 * 60 / 6) = 10 seconds.
    return std::max(1, int(std::ceil((1.0 - b.tokens) * 60.0 / perMinute_)));
}

// Take calls this with mutex_ held; locking it again here would deadlock.
void RateLimiter::Forget(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        double seconds = std::chrono::duration<double>(now - it->second.at).count();
        if (it->second.tokens + seconds * perMinute_ / 60.0 >= perMinute_)
            it = buckets_.erase(it);
        else
            ++it;
    }
}

}  // namespace server
