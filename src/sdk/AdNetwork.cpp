#include "sdk/AdNetwork.h"

#include <mutex>
#include <utility>

#include "engine/core/Engine.h"
#include "sdk/simulated/NeverFillAdNetwork.h"

namespace sdk {

void Interstitial::RaiseClosed() {
    if (closed_) events_.Post(closed_);
}

RewardedVideoService::Placement RewardedVideoService::AddPlacement(std::string unitId, Handlers handlers) {
    placements_.push_back({std::move(unitId), std::move(handlers)});
    return Placement(placements_.size() - 1);
}

void RewardedVideoService::ShowPlacement(Placement placement) {
    if (placement < 0 || size_t(placement) >= placements_.size()) return;
    const std::string& unitId = placements_[size_t(placement)].unitId;
    // Only a show that can happen takes the unit's events from the other
    // placement of the same id (which may be on screen).
    if (!IsLoaded(unitId)) return;
    shown_[unitId] = placement;
    Show(unitId);
}

// Handlers are looked up when the event runs, on the main thread, so the
// table is never touched from an adapter's thread. An event of a unit no
// placement has shown goes to its first placement.
const RewardedVideoService::Handlers* RewardedVideoService::Find(const std::string& unitId) const {
    if (auto it = shown_.find(unitId); it != shown_.end()) return &placements_[size_t(it->second)].handlers;
    for (const Entry& p : placements_)
        if (p.unitId == unitId) return &p.handlers;
    return nullptr;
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

void ResetAdNetwork() {
    UseAdNetwork(nullptr, {});
}

void DrainAdEventsEachFrame(engine::Engine& engine, std::shared_ptr<AdNetwork> network) {
    engine.AddFrameEndHook([network = std::move(network)](engine::Engine&) { network->events().Drain(); });
}

}  // namespace sdk
