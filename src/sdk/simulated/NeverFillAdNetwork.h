#pragma once
// The network used until a real adapter is configured: every load is accepted
// and nothing ever fills, so every show does nothing.
#include "sdk/AdNetwork.h"

namespace sdk {

class NeverFillAdNetwork : public AdNetwork {
public:
    NeverFillAdNetwork();
    void Initialize(const std::string& appId) override;
    std::unique_ptr<Interstitial> MakeInterstitial(const std::string& unitId) override;
    RewardedVideoService& RewardedVideos() override { return *rewarded_; }

private:
    std::unique_ptr<RewardedVideoService> rewarded_;
};

}  // namespace sdk
