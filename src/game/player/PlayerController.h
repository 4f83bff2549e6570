#pragma once
// The player character: health, score, coins, the current weapon and its
// magazine, the jump, aim, slow-motion and revive state, and the references to
// the HUD and the two on-screen joysticks. Other code reaches it through the
// object tagged "Player": bullets call PlayerHit, enemies call scoreUp, the ads
// service calls Rise when a revive video pays out.
//
// Definitions are spread by concern: PlayerCore (start-up and the engine's
// entry points), PlayerMovement, PlayerAiming, PlayerFiring, PlayerSlowMotion,
// PlayerHealth and PlayerDeath.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Math.h"
#include "engine/core/Picture.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class Animator;
class Joystick;
class Label;
class LineRenderer;
class RigidBody;
class SoundSource;
}  // namespace engine

namespace game {

class AdController;

class PlayerController final : public engine::Behaviour {
public:
    PlayerController() = default;

    // Sound sources of the player object in component order (jump, hit, coin,
    // shot, round end).
    std::vector<engine::Ref<engine::SoundSource>> audioSources;
    engine::Ref<engine::RigidBody> rigid;
    engine::Ref<engine::Animator> animator;
    engine::Ref<AdController> adController;
    engine::Ref<engine::LineRenderer> lineRenderer;

    int32_t hp = 100;
    int32_t score = 0;
    int32_t highScore = 0;
    int32_t coin = 0;
    int32_t knockbackF = 0;
    int32_t gunRandom = 0;
    int32_t oldGunRandom = 0;
    int32_t gunHealRandom = 0;
    int32_t bulletCount = 0;
    int32_t bulletMaxCount = 0;

    float speed = 0;
    float horizontalV = 0;
    float gunAngle = 0;
    float gunFix = 0;
    float fireTime = 0;
    float slowMotionControlTime = 0;
    float slowMotionTimeControl = 0;
    float fireTimeDelay = 0;
    float doubleJumpTime = 0;
    float joystickVerticalBackup = 0;
    float joystickHorizontalBackup = 0;

    bool jumpControl = false;
    bool forceControl = true;
    bool gunScale = true;
    bool slowMotion = true;
    bool doubleJump = true;
    bool regenB = true;
    bool changeGun = false;
    bool firstDeath = true;
    bool spawnProtect = false;
    bool slowJoy = false;
    bool jumpJoy = false;
    bool whileControl = true;

    engine::Ref<engine::Joystick> joystick1;
    engine::Ref<engine::Joystick> joystick2;

    engine::Template bullet;
    engine::ObjectRef laserPoint;
    engine::Template jumpParticle;
    engine::Template deathParticle;
    engine::ObjectRef playerBullet;
    engine::ObjectRef gun;
    engine::ObjectRef slowMotionBar;
    engine::ObjectRef hpBar;
    engine::ObjectRef gameScreen;
    engine::ObjectRef restartScreen;
    engine::ObjectRef riseScreen;

    std::vector<engine::ObjectRef> enemieAs;
    std::vector<engine::ObjectRef> enemieBs;
    std::vector<engine::ObjectRef> enemieCs;
    std::vector<engine::ObjectRef> enemieDs;

    std::vector<engine::Picture> gunSprites;

    engine::Vec3 gunRotationVec{};
    engine::Vec3 gunRotationVec2{};
    engine::Vec3 gunPlayerVec{};

    engine::Ref<engine::Label> scoreText;
    engine::Ref<engine::Label> scoreText2;
    // Named as the arena scenes' fields are, spellings fixed by them:
    // "highscorecoreText" and "newHıghscoreText" (with a dotless ı).
    engine::Ref<engine::Label> highscorecoreText;
    engine::Ref<engine::Label> coinText;
    engine::Ref<engine::Label> newHıghscoreText;
    engine::Ref<engine::Label> bulletCountText;

    engine::RayHit raycast{};
    engine::LayerMask layer{};
    engine::LayerMask laserLayer{};

    // Both start as the zero quaternion until the first physics step aims.
    engine::Rotation gunRotation{0, 0, 0, 0};
    engine::Rotation gunRotation2{0, 0, 0, 0};

    // Called by enemy bullets, explosions and the fall-out check.
    void PlayerHit(int hit);
    // Called by an enemy when it dies, with its kind's score.
    void scoreUp(int subScore);
    // Ends the round: stores the results and shows the results screen.
    void Death();
    // Brings the player back with half health and a short protection.
    void Rise();
    // Revive controls on the revive screen.
    void RiseWithAd();
    void RiseWithCoin();
    // The program may be ended without warning (a page hidden, frozen or
    // closed): the coins held go to the store now. The store keeps the
    // balance, not what was added, so the round's end writing it again
    // counts no coin twice.
    void BankCoins();

    void StartUp() override;
    void FrameUpdate() override;
    void PhysicsStep() override;
    void LateUpdate() override;
    void CollisionContact(const engine::Contact& contact) override;
    void TriggerContact(const engine::Contact& contact) override;
    // A round that ends without the death operation still stores its coins.
    void Removed() override;

    static void Declare(engine::Declaration<PlayerController>& d);

private:
    bool SceneIsComplete() const;

    // Movement and jumping.
    void PlayerMovement();
    void PlayerJump();
    void JumpEffect();
    void BounceAndLanding(const engine::Contact& contact);

    // Aiming, aim ray, laser and camera.
    void GunMovement();
    void Mirror(float newGunFix, bool facingRight);
    void WriteRay();
    void WriteLaser();
    void CameraMovement();

    // Firing and weapons.
    void PlayerFire();
    void CreateBullet(bool pellet, int upwardForce);
    void WeaponStep();
    void MagazineLabel();
    engine::Routine BurstGun(double gap);

    // Slow motion.
    void SlowMotion();
    void RechargeStep(float frameTime);

    // Health, hits and pick-ups.
    void HealthBarRefresh();
    void Heal(int amount);
    void GunBoxPickUp(engine::SceneObject& box);
    void CollectCoin(engine::SceneObject& coinObject);
    engine::Routine regen();
    engine::Routine HealParticle();
    engine::Routine HitParticle();

    // Going down, revive and death.
    void GoDown();
    void SetShown(bool shown);
    engine::Routine SpawnDelay();

    void PlaySound(int slot);

    // Down or dead: hits already on their way in the same physics step find
    // nobody to hurt.
    bool down_ = false;
    // The round's coins are held here and not yet in the store.
    bool coinsUnstored_ = false;
};

}  // namespace game
