#pragma once
// Counts for the metrics endpoint: requests by route and status, and the
// verifications with their times. Shared by every thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace server {

class Metrics {
public:
    void CountRequest(const std::string& route, int status);
    void CountVerification(bool verified, double ms);
    // Everything counted, with the queue's length as the store tells it.
    nlohmann::json Snapshot(int64_t queueLength) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::map<int, uint64_t>> requests_;
    uint64_t verified_ = 0, refused_ = 0;
    double totalMs_ = 0, longestMs_ = 0;
    std::vector<double> recentMs_;  // the last kRecent, for the median and the 99th centile
    size_t next_ = 0;
};

}  // namespace server
