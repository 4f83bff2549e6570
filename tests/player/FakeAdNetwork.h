#pragma once
// An advertising network that fills only when a test says so, and shows an
// advert by raising its events at once: started, rewarded (when the test has
// set a reward for that unit) and closed. The events wait in the queue until
// the engine drains it at the end of a frame, as a real adapter's would.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sdk/AdNetwork.h"

namespace playertest {

class FakeAdNetwork : public sdk::AdNetwork {
public:
    class FakeInterstitial : public sdk::Interstitial {
    public:
        FakeInterstitial(FakeAdNetwork& net, const std::string& unitId)
            : Interstitial(net.events(), unitId), net_(net) {}
        void Load(const sdk::AdRequest&) override { ++net_.interstitialLoads; }
        bool IsLoaded() const override { return loaded; }
        void Show() override {
            if (!loaded) return;
            loaded = false;
            ++net_.interstitialShows;
            RaiseClosed();
        }
        bool loaded = false;

    private:
        FakeAdNetwork& net_;
    };

    class FakeRewarded : public sdk::RewardedVideoService {
    public:
        explicit FakeRewarded(FakeAdNetwork& net) : RewardedVideoService(net.events()), net_(net) {}
        void Load(const sdk::AdRequest&, const std::string& unitId) override { ++net_.loads[unitId]; }
        bool IsLoaded(const std::string& unitId) const override { return net_.filled.count(unitId) > 0; }
        void Show(const std::string& unitId) override {
            if (!net_.filled.erase(unitId)) return;
            ++net_.shows[unitId];
            RaiseStarted(unitId);
            if (auto it = net_.rewards.find(unitId); it != net_.rewards.end())
                RaiseRewarded(unitId, {"coins", it->second});
            RaiseClosed(unitId);
        }

    private:
        FakeAdNetwork& net_;
    };

    FakeAdNetwork() : rewarded_(*this) {}

    void Initialize(const std::string& appId) override { initializedWith.push_back(appId); }
    std::unique_ptr<sdk::Interstitial> MakeInterstitial(const std::string& unitId) override {
        auto ad = std::make_unique<FakeInterstitial>(*this, unitId);
        current = ad.get();
        ++interstitialsMade;
        return ad;
    }
    sdk::RewardedVideoService& RewardedVideos() override { return rewarded_; }

    void FillInterstitial() {
        if (current) current->loaded = true;
    }
    void Fill(const std::string& unitId) { filled.insert({unitId, true}); }

    std::vector<std::string> initializedWith;
    FakeInterstitial* current = nullptr;
    int interstitialsMade = 0;
    int interstitialLoads = 0;
    int interstitialShows = 0;
    std::map<std::string, int> loads;
    std::map<std::string, int> shows;
    std::map<std::string, bool> filled;
    // Units whose videos are watched to the end, with the amount they grant.
    std::map<std::string, double> rewards;

private:
    FakeRewarded rewarded_;
};

inline const sdk::AdSettings kTestAdSettings{"app-1", "unit-interstitial", "unit-coin", "unit-revive"};

}  // namespace playertest

namespace playertest {

// Installs a fresh fake network for the life of a test.
struct FakeAds {
    std::shared_ptr<FakeAdNetwork> net = std::make_shared<FakeAdNetwork>();
    FakeAds() { sdk::UseAdNetwork(net, kTestAdSettings); }
    ~FakeAds() { sdk::ResetAdNetwork(); }
    FakeAds(const FakeAds&) = delete;
    FakeAds& operator=(const FakeAds&) = delete;
};

}  // namespace playertest
