/*
 * Gives each component type the name that scene files use for it, so that a scene can be built
 * from text. RegisterAllComponents is the full list and begins by calling
 * RegisterEngineComponents, which can also be called alone for a registry without the game's
 * behaviours. Both write only to the registry they are handed and keep no state of their own.
 */
#include "game/GameComponents.h"

#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "engine/ui/TextField.h"
#include "game/director/GameController.h"
#include "game/enemies/BulletController.h"
#include "game/enemies/CameraShake.h"
#include "game/enemies/DuckBombController.h"
#include "game/enemies/EnemieCController.h"
#include "game/enemies/EnemieController.h"
#include "game/enemies/EnemieControllerB.h"
#include "game/enemies/EnemieDController.h"
#include "game/enemies/GunBoxController.h"
#include "game/menu/MainMenuController.h"
#include "game/player/CoinCounter.h"
#include "game/player/PlayerController.h"
#include "game/player/ReviveOffer.h"
#include "game/services/AdController.h"
#include "game/services/LeaderboardController.h"
#include "screens/JoystickSettings.h"
#include "screens/PauseMenu.h"
#include "screens/SettingsScreen.h"

namespace game {

// Each string is what a scene file writes for that type, so renaming a class is harmless while
// changing its string breaks the scenes that use it. A new engine part needs a line here before a
// scene can name it.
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

// Calls the engine list itself, so a caller needs just one of the two functions. The game's
// behaviours have to follow that call, since their references name engine types.
void RegisterAllComponents(engine::ComponentRegistry& r) {
    RegisterEngineComponents(r);
    r.Add<AdController>("AdController");
    r.Add<LeaderboardController>("LeaderboardController");
    r.Add<PlayerController>("PlayerController");
    r.Add<CoinCounter>("CoinCounter");
    r.Add<ReviveOffer>("ReviveOffer");
    r.Add<BulletController>("BulletController");
    // The component names are the scenes' own, "Enemie" spelling included:
    // fixed by the scene files.
    r.Add<EnemieController>("EnemieController");
    r.Add<EnemieControllerB>("EnemieControllerB");
    r.Add<EnemieCController>("EnemieCController");
    r.Add<EnemieDController>("EnemieDController");
    r.Add<GunBoxController>("GunBoxController");
    r.Add<DuckBombController>("DuckBombController");
    r.Add<CameraShake>("CameraShake");
    r.Add<GameController>("GameController");
    r.Add<MainMenuController>("MainMenuController");
    // Types from the screens namespace are registered under their bare names, so these must differ
    // from the names above.
    r.Add<screens::SettingsScreen>("SettingsScreen");
    r.Add<screens::PauseMenu>("PauseMenu");
    r.Add<screens::JoystickSettings>("JoystickSettings");
}

}  // namespace game
