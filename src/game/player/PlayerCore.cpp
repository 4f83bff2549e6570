// Start-up, the engine's entry points in their order, scoreUp and the health
// bar.
#include <string>

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/WorldLimits.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "game/player/PlayerController.h"
#include "game/player/SaturatingAdd.h"
#include "game/services/AdController.h"
#include "world/ProgressStore.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace game {

using world::ProgressStore;
namespace key = world::contract::key;
namespace stored = world::contract::stored;
namespace tag = world::contract::tag;
namespace count = world::contract::count;

namespace {

// A tag that no object carries gives an empty reference, so StartUp can finish its lookups and let
// SceneIsComplete name all the gaps at once.
engine::ObjectRef Tagged(engine::Engine& e, std::string_view t) {
    engine::SceneObject* o = e.FindWithTag(t);
    return o ? o->ref() : engine::ObjectRef{};
}

template <class T>
engine::Ref<T> ComponentOf(engine::SceneObject* o) {
    return o ? o->GetRef<T>() : engine::Ref<T>{};
}

}  // namespace

void PlayerController::StartUp() {
    engine::SceneObject& self = object();
    rigid = self.GetRef<engine::RigidBody>();
    // PlaySound's slot numbers are positions in this list, so the component order must be kept.
    audioSources.clear();
    for (engine::SoundSource* s : self.GetAll<engine::SoundSource>())
        audioSources.emplace_back(self.weak_from_this(), s);
    animator = self.GetRef<engine::Animator>();

    // The ads service lives in the menu scene; an arena entered without it
    // simply shows no adverts.
    adController = ComponentOf<AdController>(engine().FindWithTag(tag::AdController));

    gun = Tagged(engine(), tag::Gun);
    slowMotionBar = Tagged(engine(), tag::SlowMotionBar);
    hpBar = Tagged(engine(), tag::HPBar);
    gameScreen = Tagged(engine(), tag::GameScreen);
    restartScreen = Tagged(engine(), tag::RestartScreen);
    riseScreen = Tagged(engine(), tag::RiseScreen);
    joystick1 = ComponentOf<engine::Joystick>(engine().FindWithTag(tag::JoyStick1));
    joystick2 = ComponentOf<engine::Joystick>(engine().FindWithTag(tag::JoyStick2));
    if (gun && gun->ChildCount() > 1) lineRenderer = gun->Child(1)->GetRef<engine::LineRenderer>();

    // The steps below and the per-frame methods use these references mostly unchecked. Leaving
    // here also keeps coinsUnstored_ false, so Removed and BankCoins cannot write the initial coin
    // value of 0 over the stored balance.
    if (!SceneIsComplete()) {
        SetEnabled(false);
        return;
    }

    lineRenderer->useWorldSpace = true;
    restartScreen->SetActive(false);
    riseScreen->SetActive(false);
    // The offset is taken once, from the scene's starting layout. GunMovement adds it to the
    // player's position every physics step, and Mirror negates its x when the facing flips.
    gunPlayerVec = gun->Position() - self.Position();

    highScore = ProgressStore::ReadInt(key::HighScore);
    coin = ProgressStore::ReadInt(key::Coin);
    // Set only after coin holds the stored balance, because from now on Removed and BankCoins may
    // write coin back as the whole balance.
    coinsUnstored_ = true;

    // The power-ups are paid for with starting health.
    const world::Tuning& tuning = world::Tuning::Current();
    // The costs add up against the initial hp of 100: with example costs of 20 and 30 and both
    // items owned, the round starts at 50.
    if (ProgressStore::ReadInt(key::doubleJump) == 1) hp -= tuning.doubleJumpCost;
    if (ProgressStore::ReadInt(key::regen) == 1) hp -= tuning.regenerationCost;
    if (ProgressStore::ReadText(key::CurrentBullet) == stored::explosionBullet) hp -= tuning.explosiveBulletCost;

    // Skin 0 sets no trigger and keeps the default look. A stored SkinID of 2 sets the prefix
    // followed by "2", provided SkinCount is above 2; an id outside the count sets nothing.
    for (int i = 0; i < ProgressStore::ReadInt(key::SkinCount); ++i) {
        if (i != 0 && i == ProgressStore::ReadInt(key::SkinID))
            animator->SetTrigger(std::string(world::contract::kSkinTriggerPrefix) + std::to_string(i));
    }

    // Counts rounds started, including those left without Death. From 0, the fifth start makes it
    // 5, which is the value at which Death asks for an interstitial and resets the count.
    ProgressStore::WriteInt(key::DeathCount, ProgressStore::ReadInt(key::DeathCount) + 1);
    HealthBarRefresh();
}

// The loader checks scenes against the world contract; this catches a scene
// built by code that misses a part, with one clear line instead of a crash.
bool PlayerController::SceneIsComplete() const {
    std::string missing;
    // Collects the missing parts, separated by commas, so that a single log line lists them all.
    auto need = [&missing](bool present, const char* what) {
        if (!present) missing += missing.empty() ? what : std::string(", ") + what;
    };
    need(bool(rigid), "physics body");
    need(audioSources.size() >= size_t(count::kPlayerSounds), "five sound sources");
    need(bool(animator), "animation controller");
    need(object().ChildCount() > 0, "child 0 (feet)");
    need(bool(gun), "object tagged \"Gun\"");
    // An empty gun must be ruled out before its children are counted; laserPoint below is tested
    // the same way.
    need(gun && gun->ChildCount() > 1, "gun children 0 and 1");
    need(bool(lineRenderer), "line on gun child 1");
    need(bool(slowMotionBar), "object tagged \"SlowMotionBar\"");
    need(bool(hpBar), "object tagged \"HPBar\"");
    need(bool(gameScreen), "object tagged \"GameScreen\"");
    need(bool(restartScreen), "object tagged \"RestartScreen\"");
    need(bool(riseScreen), "object tagged \"RiseScreen\"");
    need(bool(joystick1), "joystick tagged \"JoyStick1\"");
    need(bool(joystick2), "joystick tagged \"JoyStick2\"");
    need(laserPoint && laserPoint->ChildCount() > 0, "laserPoint with a child");
    need(bool(bullet), "bullet");
    need(bool(jumpParticle), "jumpParticle");
    need(bool(deathParticle), "deathParticle");
    need(gunSprites.size() >= world::Tuning::Current().weapons.size(), "a gunSprite for each weapon");
    need(scoreText && scoreText2 && highscorecoreText && coinText && newHıghscoreText && bulletCountText,
         "the six text labels");
    if (missing.empty()) return true;
    engine::Log::Write("PlayerController on '" + object().Path() + "' is missing: " + missing);
    return false;
}

void PlayerController::FrameUpdate() {
    PlayerJump();
    PlayerFire();
    SlowMotion();
    WriteLaser();
    WeaponStep();
    MagazineLabel();
    // Passing hp makes the hit as large as the health left. Rise moves a player below this height
    // back to y = 1, otherwise the check would hold again on the next frame.
    if (object().Position().y < -10) PlayerHit(hp);
}

void PlayerController::PhysicsStep() {
    PlayerMovement();
    // Runs after PlayerMovement because the gun is placed relative to the player's position.
    GunMovement();
    WriteRay();
    // regenB must be true as well as the purchase stored, otherwise this line would start another
    // routine on every physics step.
    if (ProgressStore::ReadInt(key::regen) == 1 && regenB) StartRoutine(regen());
}

void PlayerController::LateUpdate() {
    // Each call closes a twentieth of the horizontal gap: a camera 10 units away moves 0.5, then
    // 0.475.
    CameraMovement();
}

void PlayerController::CollisionContact(const engine::Contact& contact) {
    BounceAndLanding(contact);
    if (contact.other && contact.other->CompareTag(tag::GunBox)) GunBoxPickUp(*contact.other);
}

void PlayerController::scoreUp(int subScore) {
    // A plain sum beyond the int32_t range would be undefined behaviour, and Death relies on score
    // when it compares it with highScore.
    score = SaturatingAdd(score, subScore);
    if (scoreText) scoreText->SetText("SCORE : " + std::to_string(score));
}

void PlayerController::HealthBarRefresh() {
    // Full width stands for 100 health, so 50 gives an x scale of 0.5 whatever the round's
    // starting health was.
    if (hpBar) hpBar->SetScale({float(hp) * 0.01f, 1, 0});
}

void PlayerController::PlaySound(int slot) {
    if (slot < int(audioSources.size()) && audioSources[slot]) audioSources[slot]->Play();
}

// The strings are the names scenes use, so a member can be renamed but its string cannot. The gun,
// bars, screens and joysticks are absent because StartUp finds them by tag.
void PlayerController::Declare(engine::Declaration<PlayerController>& d) {
    d.Field("speed", &PlayerController::speed).Within(0, engine::limits::kFastest);
    d.Field("bullet", &PlayerController::bullet);
    d.Field("laserPoint", &PlayerController::laserPoint);
    d.Field("jumpParticle", &PlayerController::jumpParticle);
    d.Field("deathParticle", &PlayerController::deathParticle);
    d.Field("gunSprites", &PlayerController::gunSprites);
    d.Field("scoreText", &PlayerController::scoreText);
    d.Field("scoreText2", &PlayerController::scoreText2);
    // These two field names are the scenes' spelling (the second with a
    // dotless ı): fixed, like every name here.
    d.Field("highscorecoreText", &PlayerController::highscorecoreText);
    d.Field("coinText", &PlayerController::coinText);
    d.Field("newHıghscoreText", &PlayerController::newHıghscoreText);
    d.Field("bulletCountText", &PlayerController::bulletCountText);
    d.Field("layer", &PlayerController::layer);
    d.Field("laserLayer", &PlayerController::laserLayer);
    d.Operation("RiseWithCoin", &PlayerController::RiseWithCoin);
    d.Operation("RiseWithAd", &PlayerController::RiseWithAd);
    d.Operation("Death", &PlayerController::Death);
}

}  // namespace game
