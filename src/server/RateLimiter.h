#pragma once
// Token buckets, one per key (an address or an account): each holds up to a
// minute's allowance and refills evenly. Kept in memory: a restart forgives.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}

    // 0 when `key` may go on now (and is counted); else whole seconds to
    // wait, for Retry-After.
    int Take(const std::string& key, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void Forget(Clock::time_point now);

    std::mutex mutex_;
    double perMinute_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
