// Firing, the burst and the weapon step; the weapons' numbers come from the
// tuning table.
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "game/enemies/BulletController.h"
#include "game/player/PlayerController.h"
#include "world/ProgressStore.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace game {

using world::ProgressStore;
namespace key = world::contract::key;
namespace stored = world::contract::stored;

namespace {

bool ExplosiveBulletChosen() {
    return ProgressStore::ReadText(key::CurrentBullet) == stored::explosionBullet;
}

}  // namespace

// fireTime grows on every call, whether or not the stick is pushed, so after a pause longer than
// the delay the first push fires at once.
void PlayerController::PlayerFire() {
    fireTime += engine().DeltaTime();
    float h = joystick2->Horizontal();
    float v = joystick2->Vertical();
    // One axis alone must pass half its travel: 0.6 sideways fires, while a diagonal of 0.4 and
    // 0.4 does not.
    bool trigger = h > 0.5f || h < -0.5f || v > 0.5f || v < -0.5f;
    if (!trigger || !(fireTime > fireTimeDelay)) return;

    engine::Vec2 player = object().Position().xy();
    engine::Vec2 awayFromAim = (player - raycast.point).Normalized();

    const world::WeaponTuning& weapon = world::Tuning::Current().Weapon(ProgressStore::ReadInt(key::WeaponID));
    // Pellets come on top of the plain bullet below, so this shot creates four bullets for one
    // round.
    if (weapon.shot == world::ShotPattern::Pellets) {
        CreateBullet(true, engine().random().Range(400, 301));
        // forceControl lets the kick act once; BounceAndLanding arms it again, so further shots in
        // the air do not add to it.
        if (ExplosiveBulletChosen() && forceControl) {
            rigid->AddForce(awayFromAim * float(weapon.explosiveKick));
            forceControl = false;
        }
        CreateBullet(true, engine().random().Range(-300, -401));
        CreateBullet(true, engine().random().Range(500, -501));
    }
    bulletCount -= 1;
    CreateBullet(false, 0);
    if (weapon.shot == world::ShotPattern::Burst) StartRoutine(BurstGun(weapon.burstGap));
    rigid->AddForce(awayFromAim * float(knockbackF));
    fireTime = 0;
    PlaySound(world::contract::sound::PlayerShot);
}

void PlayerController::CreateBullet(bool pellet, int upwardForce) {
    engine::SceneObject& copy = engine().Instantiate(bullet, gun->Child(0)->Position(), gunRotation);
    playerBullet = copy.ref();
    // Aimed from the player's position, not from the muzzle.
    engine::Vec2 towardAim = (raycast.point - object().Position().xy()).Normalized();
    if (auto* body = copy.Get<engine::RigidBody>()) {
        body->AddForce(towardAim * world::Tuning::Current().playerBulletForce);
        if (pellet) body->AddForce({0, float(upwardForce)});
    }
    if (auto* controller = copy.Get<BulletController>()) {
        controller->playerControl = true;
        if (ExplosiveBulletChosen()) controller->PlayerExplosionBullet();
    }
}

// Adds two bullets to the one PlayerFire has already created: with a gap of 0.1 they leave at
// about 0, 0.1 and 0.2, and the magazine loses three rounds.
engine::Routine PlayerController::BurstGun(double gap) {
    co_await engine::Wait(gap);
    bulletCount -= 1;
    CreateBullet(false, 0);
    co_await engine::Wait(gap);
    bulletCount -= 1;
    CreateBullet(false, 0);
    // The next trigger counts its delay from the burst's last bullet.
    fireTime = 0;
}

// An empty magazine takes two calls to handle: one stores weapon 0 and raises changeGun, the next
// loads that weapon's numbers. GunBoxPickUp raises the same flag after storing its weapon.
void PlayerController::WeaponStep() {
    if (changeGun) {
        const world::Tuning& tuning = world::Tuning::Current();
        int32_t id = ProgressStore::ReadInt(key::WeaponID);
        // An id outside the table falls back to row 0: with five rows, 7 and -1 both give 0. The
        // table therefore needs at least that row.
        size_t row = (id >= 1 && size_t(id) < tuning.weapons.size()) ? size_t(id) : 0;
        const world::WeaponTuning& w = tuning.weapons[row];
        if (auto* sprite = gun->Get<engine::SpriteRenderer>(); sprite && row < gunSprites.size())
            sprite->picture = gunSprites[row];
        fireTimeDelay = w.fireDelay;
        knockbackF = w.knockback;
        if (row != 0) {
            bulletCount = w.magazine;
            bulletMaxCount = w.magazine;
        } else {
            // Row 0 does not run dry: a shot takes the count from 1 to 0, the branch below raises
            // changeGun, and the following call sets 1 again.
            bulletCount = 1;
        }
        changeGun = false;
    } else if (bulletCount <= 0) {
        ProgressStore::WriteInt(key::WeaponID, 0);
        changeGun = true;
    }
}

void PlayerController::MagazineLabel() {
    if (ProgressStore::ReadInt(key::WeaponID) == 0)
        bulletCountText->SetText("∞ / ∞");
    else
        bulletCountText->SetText(std::to_string(bulletCount) + " / " + std::to_string(bulletMaxCount));
}

}  // namespace game
