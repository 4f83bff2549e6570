#include "game/GameComponents.h"

#include "director/GameController.h"
#include "enemies/BulletController.h"
#include "enemies/CameraShake.h"
#include "enemies/DuckBombController.h"
#include "enemies/EnemieCController.h"
#include "enemies/EnemieController.h"
#include "enemies/EnemieControllerB.h"
#include "enemies/EnemieDController.h"
#include "enemies/GunBoxController.h"
#include "game/JoystickSettings.h"
#include "game/PauseMenu.h"
#include "game/SettingsScreen.h"
#include "menu/MainMenuController.h"
#include "platform/audio/SoundSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "player/PlayerController.h"
#include "services/AdController.h"
#include "services/LeaderboardController.h"

namespace game {

void RegisterEngineComponents(engine::ComponentRegistry& r) {
    // Engine parts first: behaviours' component references name them.
    r.Add<engine::RigidBody>("RigidBody");
    r.Add<engine::BoxCollider>("BoxCollider");
    r.Add<engine::CircleCollider>("CircleCollider");
    r.Add<engine::SpriteRenderer>("SpriteRenderer");
    r.Add<engine::LineRenderer>("LineRenderer");
    r.Add<engine::TrailRenderer>("TrailRenderer");
    r.Add<engine::Animator>("Animator");
    r.Add<engine::Camera>("Camera");
    r.Add<engine::SoundSource>("SoundSource");
    r.Add<engine::Label>("Label");
    r.Add<engine::Button>("Button");
    r.Add<engine::Image>("Image");
    r.Add<engine::TextField>("TextField");
    r.Add<engine::Joystick>("Joystick");
}

void RegisterAllComponents(engine::ComponentRegistry& r) {
    RegisterEngineComponents(r);
    r.Add<AdController>("AdController");
    r.Add<LeaderboardController>("LeaderboardController");
    r.Add<PlayerController>("PlayerController");
    r.Add<BulletController>("BulletController");
    r.Add<EnemieController>("EnemieController");
    r.Add<EnemieControllerB>("EnemieControllerB");
    r.Add<EnemieCController>("EnemieCController");
    r.Add<EnemieDController>("EnemieDController");
    r.Add<GunBoxController>("GunBoxController");
    r.Add<DuckBombController>("DuckBombController");
    r.Add<CameraShake>("CameraShake");
    r.Add<GameController>("GameController");
    r.Add<MainMenuController>("MainMenuController");
    r.Add<game::SettingsScreen>("SettingsScreen");
    r.Add<game::PauseMenu>("PauseMenu");
    r.Add<game::JoystickSettings>("JoystickSettings");
}

}  // namespace game
