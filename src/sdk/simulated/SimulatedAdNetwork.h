#pragma once
// The advertising network of both targets, where no real network serves
// adverts. Each load completes on the network's worker thread after a delay
// and fills at a given rate; a shown advert is an AdOverlay that the game
// draws itself. Like a real network, it raises its events on its own thread:
// they wait in the event queue and reach the handlers on the main thread,
// in the order raised.
//
// On the frames instead (both targets' windowed runs), at the end of each
// frame of its engine it raises what is waiting and completes the loads
// whose delay has passed, as the worker would, the delay counted in the
// frames' own real frame times. Such a run does the same on the same frames
// whenever its frames are played again, so a recording of it repeats its
// adverts (ReplayRecipe, FromRecipe).
//
// One advert shows at a time: a show while another is on screen does
// nothing and leaves that placement loaded.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "sdk/AdNetwork.h"

namespace engine {
class Engine;
}

namespace sdk {

class AdOverlay;

class SimulatedAdNetwork : public AdNetwork {
public:
    static constexpr double kMaxLoadDelaySeconds = 3600;

    struct Config {
        double loadDelaySeconds = 1.5;
        // The share of loads that fill, 0 to 1; the others fail unreported.
        double fillRate = 1.0;
        // What a rewarded video watched to its end grants.
        AdReward reward{"coins", 10};
        double countdownSeconds = 5;
        // Of the draws that decide whether a load fills.
        uint64_t seed = 1;

        // The defaults with SLOWMO_AD_DELAY_MS (whole milliseconds),
        // SLOWMO_AD_FILL_RATE (0 to 1) and SLOWMO_AD_REWARD_AMOUNT applied;
        // a value that cannot be used is named in the log and the default kept.
        static Config FromEnvironment();
    };

    enum class Runs { OnWorker, OnFrames };

    // Adverts are drawn in `engine`, which must outlive every show.
    explicit SimulatedAdNetwork(engine::Engine& engine, Config config = Config::FromEnvironment(),
                                Runs runs = Runs::OnWorker);
    // Stops and joins the worker; events not raised by then are dropped.
    ~SimulatedAdNetwork() override;
    SimulatedAdNetwork(const SimulatedAdNetwork&) = delete;
    SimulatedAdNetwork& operator=(const SimulatedAdNetwork&) = delete;

    void Initialize(const std::string& appId) override;
    std::unique_ptr<Interstitial> MakeInterstitial(const std::string& unitId) override;
    RewardedVideoService& RewardedVideos() override;

    // Loads still waiting are measured against the new delay.
    void SetLoadDelay(double seconds);
    // Waits at most `timeout` until the worker has nothing left to do now: no
    // event to raise and no load whose delay has passed. False on timeout.
    bool WaitUntilSettled(std::chrono::milliseconds timeout);
    // The advert on screen, or null. Main thread.
    AdOverlay* overlay() const;

    // A fresh settings file has empty identifiers: each empty one becomes a
    // distinct desktop identifier, so that the two rewarded placements load
    // and fill on their own.
    static AdSettings WithDesktopIds(AdSettings settings);

    // On the frames: its settings and `units`; on the worker: null.
    nlohmann::json ReplayRecipe(const AdSettings& units) const override;
    struct Recipe {
        Config config;
        AdSettings units;
    };
    // A recipe read back; nothing, and `error` says why, for one that
    // cannot be used.
    static std::optional<Recipe> ReadRecipe(const nlohmann::json& recipe, std::string& error);

    nlohmann::json CarriedState() const override;
    std::string RestoreCarriedState(const nlohmann::json& state) override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<RewardedVideoService> videos_;
    std::thread worker_;
};

}  // namespace sdk
