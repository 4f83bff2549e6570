/*
 * Counts requests and verifications under one mutex and turns them into JSON on demand. The
 * counts, the mean and the longest time cover the object's whole life, while the centiles see only
 * the recent times.
 */
#include "server/Metrics.h"

#include <algorithm>

namespace server {

namespace {
constexpr size_t kRecent = 1000;
}

void Metrics::CountRequest(const std::string& route, int status) {
    std::lock_guard lock(mutex_);
    ++requests_[route][status];
}

void Metrics::CountVerification(bool verified, double ms) {
    std::lock_guard lock(mutex_);
    ++(verified ? verified_ : refused_);
    totalMs_ += ms;
    longestMs_ = std::max(longestMs_, ms);
    // While the ring fills, next_ keeps pace with push_back, so after the 1000th time it is back
    // at 0, the oldest slot, and overwriting starts there.
    if (recentMs_.size() < kRecent)
        recentMs_.push_back(ms);
    else
        recentMs_[next_] = ms;
    next_ = (next_ + 1) % kRecent;
}

nlohmann::json Metrics::Snapshot(int64_t queueLength) const {
    std::lock_guard lock(mutex_);
    nlohmann::json requests = nlohmann::json::object();
    uint64_t total = 0;
    for (const auto& [route, byStatus] : requests_)
        for (const auto& [status, count] : byStatus) {
            requests[route][std::to_string(status)] = count;
            total += count;
        }
    // Sorted as a copy: sorting recentMs_ itself would lose which slot is the oldest.
    std::vector<double> sorted = recentMs_;
    std::sort(sorted.begin(), sorted.end());
    // The index rounds down: with 1000 times, p50 reads sorted[499] and p99 sorted[989]. With no
    // times yet it gives 0.
    auto centile = [&](double p) { return sorted.empty() ? 0.0 : sorted[size_t(p * double(sorted.size() - 1))]; };
    uint64_t done = verified_ + refused_;
    return {
        {"requests", {{"total", total}, {"byRoute", requests}}},
        {"queue", {{"pending", queueLength}}},
        {"verifications",
         {{"verified", verified_},
          {"refused", refused_},
          {"meanMs", done ? totalMs_ / double(done) : 0.0},
          {"longestMs", longestMs_},
          {"p50Ms", centile(0.5)},
          {"p99Ms", centile(0.99)}}},
    };
}

}  // namespace server
