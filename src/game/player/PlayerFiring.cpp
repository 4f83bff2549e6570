// Firing, the weapon table, the burst and the weapon step.
#include <array>
#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "game/enemies/BulletController.h"
#include "game/player/PlayerController.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

using core::ProgressStore;
namespace key = core::contract::key;
namespace stored = core::contract::stored;

namespace {

// The row in force is copied by WeaponStep into the player's fireTimeDelay, knockbackF and bullet
// counts; firing reads those copies, not the table.
struct Weapon {
    float fireDelay;
    int32_t knockback;
    int32_t magazine;  // 0: unlimited (a count of 1, refilled after each shot)
};

// By weapon id: glock, deagle, revolver, uzi, shotgun, ak47, sniper, burst.
constexpr std::array<Weapon, 8> kWeapons = {{
    {0.5f, 500, 0},
    {0.7f, 500, 7},
    {0.8f, 500, 6},
    {0.2f, 250, 32},
    {0.8f, 1000, 8},
    {0.25f, 500, 30},
    {2.0f, 2000, 5},
    {0.5f, 750, 21},
}};

// Ids are row numbers in kWeapons, so reordering the table means changing these too.
constexpr int kShotgun = 4;
constexpr int kBurst = 7;

bool ExplosiveBulletChosen() {
    return ProgressStore::ReadText(key::CurrentBullet) == stored::explosionBullet;
}

}  // namespace

void PlayerController::PlayerFire() {
    fireTime += engine().DeltaTime();
    float h = joystick2->Horizontal();
    float v = joystick2->Vertical();
    // Half deflection on either axis pulls the trigger; a push of 0.4 on both does not.
    bool trigger = h > 0.5f || h < -0.5f || v > 0.5f || v < -0.5f;
    if (!trigger || !(fireTime > fireTimeDelay)) return;

    engine::Vec2 player = object().Position().xy();
    engine::Vec2 awayFromAim = (player - raycast.point).Normalized();

    // The three pellets come on top of the ordinary bullet below, so a shotgun trigger sends four
    // bullets but costs one of the magazine.
    if (ProgressStore::ReadInt(key::WeaponID) == kShotgun) {
        CreateBullet(true, engine().random().Range(400, 301));
        // The strong recoil is granted once until a landing, when BounceAndLanding sets
        // forceControl again. With the shotgun's own knockback the push totals 2500 + 1000 = 3500.
        if (ExplosiveBulletChosen() && forceControl) {
            rigid->AddForce(awayFromAim * 2500);
            forceControl = false;
        }
        CreateBullet(true, engine().random().Range(-300, -401));
        CreateBullet(true, engine().random().Range(500, -501));
    }
    bulletCount -= 1;
    CreateBullet(false, 0);
    // Two more bullets follow from the routine, each taking one from the magazine, so 21 bullets
    // give seven triggers. Knockback is applied once for the whole burst.
    if (ProgressStore::ReadInt(key::WeaponID) == kBurst) StartRoutine(BurstGun());
    rigid->AddForce(awayFromAim * float(knockbackF));
    fireTime = 0;
    PlaySound(core::contract::sound::PlayerShot);
}

// The bullet is pushed toward the aim point with a force of 2000; a pellet gets a second, purely
// vertical force, which spreads the shotgun's shots.
void PlayerController::CreateBullet(bool pellet, int upwardForce) {
    engine::SceneObject& copy = engine().Instantiate(bullet, gun->Child(0)->Position(), gunRotation);
    playerBullet = copy.ref();
    // Aimed from the player's position, not from the muzzle.
    engine::Vec2 towardAim = (raycast.point - object().Position().xy()).Normalized();
    if (auto* body = copy.Get<engine::RigidBody>()) {
        body->AddForce(towardAim * 2000);
        if (pellet) body->AddForce({0, float(upwardForce)});
    }
    if (auto* controller = copy.Get<BulletController>()) {
        controller->playerControl = true;
        if (ExplosiveBulletChosen()) controller->PlayerExplosionBullet();
    }
}

engine::Routine PlayerController::BurstGun() {
    co_await engine::Wait(0.05);
    bulletCount -= 1;
    CreateBullet(false, 0);
    co_await engine::Wait(0.05);
    bulletCount -= 1;
    CreateBullet(false, 0);
    // The next trigger counts its delay from the burst's last bullet.
    fireTime = 0;
}

// An empty weapon is replaced over two calls: the first stores id 0 and sets changeGun, the next
// loads row 0. For weapon 0 the same path is the refill after each shot.
void PlayerController::WeaponStep() {
    if (changeGun) {
        int32_t id = ProgressStore::ReadInt(key::WeaponID);
        // Any other stored id, such as 9 or -1, uses row 0 instead of indexing outside the table.
        size_t row = (id >= 1 && id <= 7) ? size_t(id) : 0;
        const Weapon& w = kWeapons[row];
        if (auto* sprite = gun->Get<engine::SpriteRenderer>(); sprite && row < gunSprites.size())
            sprite->picture = gunSprites[row];
        fireTimeDelay = w.fireDelay;
        knockbackF = w.knockback;
        if (row != 0) {
            bulletCount = w.magazine;
            bulletMaxCount = w.magazine;
        } else {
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
