// Running, jumping, and the bounce and landing of a collision contact.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/ui/Joystick.h"
#include "game/player/PlayerController.h"
#include "world/EnemyKinds.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

namespace game {

using world::ProgressStore;
namespace key = world::contract::key;
namespace tag = world::contract::tag;

void PlayerController::PlayerMovement() {
    float h = joystick1->Horizontal();
    horizontalV = h;
    // The position moves directly, so jump and knock-back forces act on top.
    object().SetPosition(object().Position() + engine::Vec3{h * engine().DeltaTime() * speed, 0, 0});
}

void PlayerController::PlayerJump() {
    doubleJumpTime += engine().DeltaTime();
    float v = joystick1->Vertical();
    if (!(v > 0.5f) || !jumpControl) return;

    if (!doubleJump && doubleJumpTime > 0.7f) {
        jumpControl = false;
        doubleJump = true;
        jumpJoy = false;
        JumpEffect();
        engine::Log::Debug("ASDAS");
        return;
    }
    // At power 0 the single jump clears jumpControl at once and leaves doubleJump alone, so the
    // second-jump branch is not opened.
    int32_t power = ProgressStore::ReadInt(key::doubleJump);
    if (power == 1 && !jumpJoy) {
        doubleJump = false;
        doubleJumpTime = 0;
        jumpJoy = true;
        JumpEffect();
        engine::Log::Debug("mewhaba");
    } else if (power == 0) {
        jumpControl = false;
        JumpEffect();
    }
}

// Needs a first child on the player, as the puff appears at its position.
void PlayerController::JumpEffect() {
    PlaySound(world::contract::sound::PlayerJump);
    animator->SetTrigger(std::string(world::contract::kJumpTrigger));
    engine::SceneObject& puff = engine().Instantiate(jumpParticle, object().Child(0)->Position(),
                                                     engine::Rotation::Identity());
    engine().Remove(puff, 1);
    rigid->AddForce({0, 4000});
}

void PlayerController::BounceAndLanding(const engine::Contact& contact) {
    // The bounce comes before the checks below, so it applies to whatever a falling player
    // touches, tagged or not.
    if (rigid->Velocity().y < 0) rigid->AddForce({0, 1000});

    if (!contact.other) return;
    const std::string& t = contact.other->tag();
    // Touching one of these restores both jumps and also arms the explosive kick in PlayerFire.
    if (t == tag::Enviroment || t == tag::GunBox || t == tag::Duck || world::IsEnemyTag(t)) {
        jumpControl = true;
        forceControl = true;
        doubleJump = true;
        jumpJoy = false;
    }
}

}  // namespace game
