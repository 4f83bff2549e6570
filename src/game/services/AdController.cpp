/*
 * Runs the game's ads through one instance that survives scene changes. StartUp connects to the
 * network, registers the two rewarded placements and asks for the first loads; the Show methods
 * then play what has loaded. Network events come back through handlers that look up the live
 * instance: a coin reward goes into the stored balance, a revive reward raises the player. When an
 * ad closes, its handler requests the next one, so the cycle keeps itself going.
 */
#include "game/services/AdController.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/player/PlayerController.h"
#include "game/player/SaturatingAdd.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

namespace key = world::contract::key;

namespace game {

AdController* AdController::adController = nullptr;

namespace {

// The reward amount rounded to the nearest whole number, halves to the even
// neighbour, kept within what the coin balance can hold.
int64_t RoundedReward(double amount) {
    // NaN would pass both limit checks below, and converting it to an integer is undefined.
    if (std::isnan(amount)) return 0;
    double r = std::round(amount);
    // std::round takes halves away from zero, so they are redone at half size: 2.5 becomes 2 *
    // round(1.25) = 2, and 3.5 becomes 2 * round(1.75) = 4.
    if (std::fabs(amount - std::trunc(amount)) == 0.5) r = 2.0 * std::round(amount / 2.0);
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // The limits are applied while the value is still a double, since converting one too large for
    // the integer type, or an infinity, is undefined.
    if (r < lo) return int64_t(lo);
    if (r > hi) return int64_t(hi);
    return int64_t(r);
}

}  // namespace

AdController::~AdController() {
    // A duplicate that is being destroyed must leave the pointer to the surviving instance alone.
    if (adController == this) adController = nullptr;
}

void AdController::StartUp() {
    if (adController && adController != this) {
        // A copy brought by a later load of the menu scene.
        engine().Remove(object());
        return;
    }
    adController = this;
    engine().KeepAcrossScenes(object());

    network_ = sdk::CurrentAdNetwork();
    settings_ = sdk::CurrentAdSettings();
    sdk::DrainAdEventsEachFrame(engine(), network_);
    // This raw pointer stays valid because network_ shares ownership of the network. It must be
    // set before the placements are added and the videos requested, as those calls go through it.
    rewardBasedVideo = &network_->RewardedVideos();
    InitializeAd();
    RequestInterstitial();

    // Registered once for the run: the handlers reach the live instance, so an
    // event still queued when it has gone does nothing.
    sdk::RewardedVideoService::Handlers coin;
    coin.started = [] {
        if (adController) adController->HandleRewardBasedVideoStarted();
    };
    coin.rewarded = [](const sdk::AdReward& r) {
        if (adController) adController->HandleRewardBasedVideoRewarded(r);
    };
    coin.closed = [] {
        if (adController) adController->HandleRewardBasedVideoClosed();
    };
    coinPlacement_ = rewardBasedVideo->AddPlacement(settings_.coinUnitId, std::move(coin));

    sdk::RewardedVideoService::Handlers rise;
    rise.started = [] {
        if (adController) adController->HandleRewardBasedVideoStartedRise();
    };
    rise.rewarded = [](const sdk::AdReward& r) {
        if (adController) adController->HandleRewardBasedVideoRewardedRise(r);
    };
    rise.closed = [] {
        if (adController) adController->HandleRewardBasedVideoClosedRise();
    };
    revivePlacement_ = rewardBasedVideo->AddPlacement(settings_.reviveUnitId, std::move(rise));

    RequestRewardBasedVideo();
    RequestRewardBasedVideoRise();
}

void AdController::InitializeAd() {
    network_->Initialize(settings_.appId);
}

// Makes a new interstitial at start-up and again after each close, replacing the one held before.
void AdController::RequestInterstitial() {
    interstitial = network_->MakeInterstitial(settings_.interstitialUnitId);
    interstitial->SetClosedHandler([] {
        if (adController) adController->HandleOnAdClosed();
    });
    interstitial->Load(sdk::AdRequest{});
}

void AdController::RequestRewardBasedVideo() {
    rewardBasedVideo->Load(sdk::AdRequest{}, settings_.coinUnitId);
}

void AdController::RequestRewardBasedVideoRise() {
    rewardBasedVideo->Load(sdk::AdRequest{}, settings_.reviveUnitId);
}

void AdController::ShowInterstitial() {
    if (interstitial && interstitial->IsLoaded()) interstitial->Show();
}

bool AdController::ShowRewardedBasedVideo() {
    if (!rewardBasedVideo) return false;
    if (!rewardBasedVideo->IsLoaded(settings_.coinUnitId)) {
        RequestRewardBasedVideo();
        return false;
    }
    rewardBasedVideo->ShowPlacement(coinPlacement_);
    return true;
}

void AdController::ShowRewardedBasedVideoRise() {
    if (rewardBasedVideo) rewardBasedVideo->ShowPlacement(revivePlacement_);
}

void AdController::HandleOnAdClosed() {
    RequestInterstitial();
}

void AdController::HandleRewardBasedVideoStarted() {
    engine::Log::Write("Coin ad started.");
}

void AdController::HandleRewardBasedVideoRewarded(const sdk::AdReward& reward) {
    int32_t balance = world::ProgressStore::ReadInt(key::Coin);
    // The sum stops at the 32-bit limit: 2147483640 plus 100 is stored as 2147483647.
    world::ProgressStore::WriteInt(key::Coin, SaturatingAdd(balance, RoundedReward(reward.amount)));
}

void AdController::HandleRewardBasedVideoClosed() {
    RequestRewardBasedVideo();
}

void AdController::HandleRewardBasedVideoStartedRise() {}

// The player is looked up when the reward arrives, since the scene may have changed by then; with
// no player the reward has no effect. The reward's amount is not used.
void AdController::HandleRewardBasedVideoRewardedRise(const sdk::AdReward&) {
    engine::SceneObject* player = engine().FindWithTag(world::contract::tag::Player);
    if (!player) return;
    if (auto* controller = player->Get<PlayerController>()) controller->Rise();
}

void AdController::HandleRewardBasedVideoClosedRise() {
    RequestRewardBasedVideoRise();
}

void AdController::Declare(engine::Declaration<AdController>&) {}

}  // namespace game
