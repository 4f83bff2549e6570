#pragma once
// The advertising network as the game sees it: an interstitial placement and a
// rewarded-video service whose placements are told apart by their unit id.
// Adapters raise events from whatever thread their network uses; the events
// wait in the network's queue and their handlers run on the main thread when
// the queue is drained (once per frame, see DrainAdEventsEachFrame).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/AdEventQueue.h"

namespace engine {
class Engine;
}

namespace sdk {

// Always the default request: no keywords, targeting or extras.
struct AdRequest {};

// What a rewarded video grants; the amount is configured on the network.
struct AdReward {
    std::string type;
    double amount = 0;
};

class AdNetwork;

class Interstitial {
public:
    virtual ~Interstitial() = default;
    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;

    const std::string& unitId() const { return unitId_; }
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Does nothing unless loaded.
    virtual void Show() = 0;

    // Runs on the main thread after the advert has been closed. Set it
    // before the first Load.
    void SetClosedHandler(std::function<void()> handler) { closed_ = std::move(handler); }

protected:
    Interstitial(AdEventQueue& events, std::string unitId) : events_(events), unitId_(std::move(unitId)) {}
    // For adapters, from any thread.
    void RaiseClosed();

private:
    AdEventQueue& events_;
    std::string unitId_;
    std::function<void()> closed_;
};

class RewardedVideoService {
public:
    struct Handlers {
        std::function<void()> started;
        std::function<void(const AdReward&)> rewarded;
        std::function<void()> closed;
    };

    virtual ~RewardedVideoService() = default;
    RewardedVideoService(const RewardedVideoService&) = delete;
    RewardedVideoService& operator=(const RewardedVideoService&) = delete;

    // A placement of the game: its unit id and its handlers, by number.
    using Placement = int;
    // Events raised for another unit never reach its handlers. Two placements
    // may share a unit id (a settings file can make them so): the events of
    // a show then reach only the placement that was shown.
    Placement AddPlacement(std::string unitId, Handlers handlers);
    // Shows the placement's unit when it has loaded, else does nothing.
    void ShowPlacement(Placement placement);
    virtual void Load(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool IsLoaded(const std::string& unitId) const = 0;
    // Does nothing unless that unit has loaded.
    virtual void Show(const std::string& unitId) = 0;

protected:
    explicit RewardedVideoService(AdEventQueue& events) : events_(events) {}
    // For adapters, from any thread.
    void RaiseStarted(const std::string& unitId);
    void RaiseRewarded(const std::string& unitId, AdReward reward);
    void RaiseClosed(const std::string& unitId);

private:
    const Handlers* Find(const std::string& unitId) const;
    AdEventQueue& events_;
    struct Entry {
        std::string unitId;
        Handlers handlers;
    };
    std::vector<Entry> placements_;
    // By unit id, the placement shown last (main thread only).
    std::map<std::string, Placement> shown_;
};

// Identifiers issued by the network for this app; settings of the build.
struct AdSettings {
    std::string appId;
    std::string interstitialUnitId;
    std::string coinUnitId;
    std::string reviveUnitId;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual std::unique_ptr<Interstitial> MakeInterstitial(const std::string& unitId) = 0;
    virtual RewardedVideoService& RewardedVideos() = 0;
    AdEventQueue& events() { return events_; }
    // What a replay needs to make this network again and have it do on the
    // same frames what it did (docs/replay-format.md, "ads"): null for a
    // network whose adverts no replay can repeat (a real one, or one on its
    // own thread's clock).
    virtual nlohmann::json ReplayRecipe(const AdSettings&) const { return nullptr; }
    // A network on the frames between two rounds: what it carries into the
    // next (loads under way, its draws), which a recording of that round
    // alone starts from. Null while it cannot be carried (an advert on
    // screen, events waiting) and for a network that is not on the frames.
    virtual nlohmann::json CarriedState() const { return nullptr; }
    // Onto a network with the same live adverts; why not, else empty.
    virtual std::string RestoreCarriedState(const nlohmann::json&) { return "the advert network carries nothing"; }

private:
    AdEventQueue events_;
};

// The network and settings the ads service uses: by default a network that
// never fills and empty identifiers.
std::shared_ptr<AdNetwork> CurrentAdNetwork();
AdSettings CurrentAdSettings();
void UseAdNetwork(std::shared_ptr<AdNetwork> network, AdSettings settings);
// Back to the default network and settings.
void ResetAdNetwork();

// Runs the network's queued events at the end of every frame of `engine`.
void DrainAdEventsEachFrame(engine::Engine& engine, std::shared_ptr<AdNetwork> network);

}  // namespace sdk
