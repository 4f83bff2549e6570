// Going down, the revive offer, the revive and the end of the round.
#include <iterator>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Label.h"
#include "game/player/PlayerController.h"
#include "game/player/ReviveOffer.h"
#include "game/services/AdController.h"
#include "game/services/NewBestRank.h"
#include "sdk/GameServices.h"
#include "world/EnemyKinds.h"
#include "world/ProgressStore.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace game {

using world::ProgressStore;
namespace key = world::contract::key;
namespace tag = world::contract::tag;

namespace {
constexpr int32_t kReviveHealth = 50;
constexpr int32_t kInterstitialEvery = 5;
}  // namespace

void PlayerController::GoDown() {
    down_ = true;
    hp = 0;
    HealthBarRefresh();

    engine::SceneObject& burst = engine().Instantiate(deathParticle, object().Position(), engine::Rotation::Identity());
    engine().Remove(burst, 1);

    // By kind, in the order of world::kEnemyKinds.
    std::vector<engine::ObjectRef>* byKind[] = {&enemieAs, &enemieBs, &enemieCs, &enemieDs};
    static_assert(std::size(byKind) == world::kEnemyKinds.size());
    for (size_t k = 0; k < world::kEnemyKinds.size(); ++k) {
        byKind[k]->clear();
        for (engine::SceneObject* o : engine().FindAllWithTag(world::kEnemyKinds[k].tag))
            byKind[k]->push_back(o->ref());
    }
    for (auto* kind : byKind)
        for (auto& enemy : *kind)
            if (enemy) engine().Remove(*enemy);

    if (firstDeath) {
        riseScreen->SetActive(true);
        firstDeath = false;
    } else {
        Death();
    }
    SetShown(false);
}

// Hidden, the player keeps drifting with its velocity but without gravity.
void PlayerController::SetShown(bool shown) {
    if (auto* sprite = object().Get<engine::SpriteRenderer>()) sprite->SetEnabled(shown);
    if (auto* box = object().Get<engine::BoxCollider>()) box->SetEnabled(shown);
    rigid->SetGravityScale(shown ? 1.0f : 0.0f);
    SetEnabled(shown);
    gun->SetActive(shown);
}

void PlayerController::RiseWithCoin() {
    PlaySound(world::contract::sound::PlayerRoundEnd);
    const int32_t price = world::Tuning::Current().revivePrice;
    if (coin >= price) {
        coin -= price;
        Rise();
    } else if (auto* offer = riseScreen ? riseScreen->Get<ReviveOffer>() : nullptr) {
        offer->ShowShortfall(price - coin);
    }
}

void PlayerController::RiseWithAd() {
    PlaySound(world::contract::sound::PlayerRoundEnd);
    if (adController) adController->ShowRewardedBasedVideoRise();
}

void PlayerController::Rise() {
    // Only from the revive offer: a revive reward that comes late (the round
    // over or restarted, the player already up) finds nobody to bring back.
    if (!down_ || !riseScreen || !riseScreen->activeSelf()) return;
    down_ = false;
    spawnProtect = true;
    StartRoutine(SpawnDelay());
    if (object().Position().y < -10) object().SetPosition({0, 1, 0});
    hp = kReviveHealth;
    HealthBarRefresh();
    riseScreen->SetActive(false);
    SetShown(true);
}

engine::Routine PlayerController::SpawnDelay() {
    co_await engine::Wait(2.5);
    spawnProtect = false;
}

void PlayerController::Death() {
    if (score > highScore) {
        ProgressStore::WriteInt(key::HighScore, score);
        highscorecoreText->SetText("HIGHSCORE : " + std::to_string(score));
        newHıghscoreText->SetText("NEW HIGHSCORE, CONGRATULATIONS!");
        // With an online board the line follows the new best's report there.
        if (sdk::GameServices::Instance().ReportsOnline()) newHıghscoreText->object().Add<NewBestRank>(score);
    } else {
        highscorecoreText->SetText("HIGHSCORE : " + std::to_string(highScore));
        newHıghscoreText->SetText("");
    }
    PlaySound(world::contract::sound::PlayerRoundEnd);
    riseScreen->SetActive(false);
    if (ProgressStore::ReadInt(key::DeathCount) >= kInterstitialEvery) {
        if (adController) adController->ShowInterstitial();
        ProgressStore::WriteInt(key::DeathCount, 0);
    }
    ProgressStore::WriteInt(key::WeaponID, 0);
    ProgressStore::WriteInt(key::Coin, coin);
    coinsUnstored_ = false;
    scoreText2->SetText("SCORE : " + std::to_string(score));
    coinText->SetText("COIN : " + std::to_string(coin));
    gameScreen->SetActive(false);
    restartScreen->SetActive(true);
}

void PlayerController::BankCoins() {
    if (coinsUnstored_ && ProgressStore::ReadInt(key::Coin) != coin) ProgressStore::WriteInt(key::Coin, coin);
}

// Leaving by the pause menu, closing the window or the end of the program:
// the coins picked up are kept as the death operation keeps them.
void PlayerController::Removed() {
    if (coinsUnstored_) ProgressStore::WriteInt(key::Coin, coin);
    coinsUnstored_ = false;
}

}  // namespace game
