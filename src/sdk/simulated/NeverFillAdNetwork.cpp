/*
 * Supplies interstitials and rewarded videos whose Load and Show have empty bodies and whose
 * IsLoaded is false, so callers can run their usual advert flow with no special case for a missing
 * network.
 */
#include "sdk/simulated/NeverFillAdNetwork.h"

namespace sdk {

namespace {

class EmptyInterstitial : public Interstitial {
public:
    EmptyInterstitial(AdEventQueue& events, std::string unitId) : Interstitial(events, std::move(unitId)) {}
    void Load(const AdRequest&) override {}
    bool IsLoaded() const override { return false; }
    void Show() override {}
};

class EmptyRewardedVideos : public RewardedVideoService {
public:
    explicit EmptyRewardedVideos(AdEventQueue& events) : RewardedVideoService(events) {}
    void Load(const AdRequest&, const std::string&) override {}
    bool IsLoaded(const std::string&) const override { return false; }
    void Show(const std::string&) override {}
};

}  // namespace

// events() comes from the base class, which is already constructed when this member is
// initialised.
NeverFillAdNetwork::NeverFillAdNetwork() : rewarded_(std::make_unique<EmptyRewardedVideos>(events())) {}

void NeverFillAdNetwork::Initialize(const std::string&) {}

std::unique_ptr<Interstitial> NeverFillAdNetwork::MakeInterstitial(const std::string& unitId) {
    return std::make_unique<EmptyInterstitial>(events(), unitId);
}

}  // namespace sdk
