#include "sdk/AdNetwork.h"

#include <mutex>
#include <utility>

#include "engine/core/Engine.h"
#include "sdk/simulated/NeverFillAdNetwork.h"

namespace sdk {

void Interstitial::RaiseClosed() {
    if (closed_) events_.Post(closed_);
}

void RewardedVideoService::SetHandlers(const std::string& unitId, Handlers handlers) {
    handlers_[unitId] = std::move(handlers);
}

// Handlers are looked up when the event runs, on the main thread, so the
// table is never touched from an adapter's thread.
const RewardedVideoService::Handlers* RewardedVideoService::Find(const std::string& unitId) const {
    auto it = handlers_.find(unitId);
    return it == handlers_.end() ? nullptr : &it->second;
}

void RewardedVideoService::RaiseStarted(const std::string& unitId) {
    events_.Post([this, unitId] {
        if (auto* h = Find(unitId); h && h->started) h->started();
    });
}

void RewardedVideoService::RaiseRewarded(const std::string& unitId, AdReward reward) {
    events_.Post([this, unitId, reward = std::move(reward)] {
        if (auto* h = Find(unitId); h && h->rewarded) h->rewarded(reward);
    });
}

void RewardedVideoService::RaiseClosed(const std::string& unitId) {
    events_.Post([this, unitId] {
        if (auto* h = Find(unitId); h && h->closed) h->closed();
    });
}

namespace {

std::mutex currentMutex;

struct Current {
    std::shared_ptr<AdNetwork> network;
    AdSettings settings;
};

Current& current() {
    static Current c{std::make_shared<NeverFillAdNetwork>(), {}};
    return c;
}

}  // namespace

std::shared_ptr<AdNetwork> CurrentAdNetwork() {
    std::lock_guard lock(currentMutex);
    return current().network;
}

AdSettings CurrentAdSettings() {
    std::lock_guard lock(currentMutex);
    return current().settings;
}

void UseAdNetwork(std::shared_ptr<AdNetwork> network, AdSettings settings) {
    std::lock_guard lock(currentMutex);
    current().network = network ? std::move(network) : std::make_shared<NeverFillAdNetwork>();
    current().settings = std::move(settings);
}

void ResetAdNetwork() { UseAdNetwork(nullptr, {}); }

void DrainAdEventsEachFrame(engine::Engine& engine, std::shared_ptr<AdNetwork> network) {
    engine.AddFrameEndHook([network = std::move(network)](engine::Engine&) {
        network->events().Drain();
    });
}

}  // namespace sdk
