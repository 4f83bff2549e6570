#pragma once
// The ads service: one interstitial and two rewarded placements (coins in the
// menu, a revive on the revive screen). The first instance is kept across
// every scene change; the copy that a later menu load brings removes itself.
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "sdk/AdNetwork.h"

namespace game {

class AdController : public engine::Behaviour {
public:
    ~AdController() override;

    // Each shows its placement when it has loaded, else does nothing.
    void ShowInterstitial();
    // False when the coin video has not loaded (just after the last one
    // closed, or a load that did not fill): then another load is asked for.
    bool ShowRewardedBasedVideo();
    void ShowRewardedBasedVideoRise();

    void StartUp() override;

    // Handlers of the network's events, run on the main thread.
    void HandleOnAdClosed();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const sdk::AdReward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoStartedRise();
    void HandleRewardBasedVideoRewardedRise(const sdk::AdReward& reward);
    void HandleRewardBasedVideoClosedRise();

    // The surviving instance, or null.
    static AdController* LiveInstance() { return adController; }

    static void Declare(engine::Declaration<AdController>& d);

private:
    void InitializeAd();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void RequestRewardBasedVideoRise();

    static AdController* adController;
    std::unique_ptr<sdk::Interstitial> interstitial;
    sdk::RewardedVideoService* rewardBasedVideo = nullptr;
    sdk::RewardedVideoService::Placement coinPlacement_ = -1;
    sdk::RewardedVideoService::Placement revivePlacement_ = -1;
    // Held so that the placements outlive any later change of network.
    std::shared_ptr<sdk::AdNetwork> network_;
    sdk::AdSettings settings_;
};

}  // namespace game
