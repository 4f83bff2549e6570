#pragma once
// A small arena built in code around one player: the player object with all
// its parts, the gun, the laser point, the HUD bars, screens and labels, both
// joysticks, the camera and, when asked, a floor and walls. Start-up runs in
// the first frame, so a test writes the store first, then runs frames.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Label.h"
#include "game/enemies/BulletController.h"
#include "game/player/PlayerController.h"

namespace playertest {

struct SceneOptions {
    // With an arena (floor, walls and ceiling) and gravity; without, the player
    // floats and only the contacts a test makes reach it.
    bool arena = true;
    bool adService = false;
    uint64_t seed = 7;
    float speed = 5;
};

class PlayerScene {
public:
    explicit PlayerScene(SceneOptions options = {});

    engine::Engine engine;
    engine::SceneObject* player = nullptr;
    game::PlayerController* controller = nullptr;
    engine::RigidBody* body = nullptr;
    engine::BoxCollider* box = nullptr;
    engine::SpriteRenderer* sprite = nullptr;
    engine::Animator* animator = nullptr;
    engine::SceneObject* feet = nullptr;

    engine::SceneObject* gun = nullptr;
    engine::SpriteRenderer* gunSprite = nullptr;
    engine::SceneObject* muzzle = nullptr;
    engine::SceneObject* laserOrigin = nullptr;
    engine::LineRenderer* laserLine = nullptr;
    engine::SceneObject* laserPoint = nullptr;

    engine::SceneObject* hpBar = nullptr;
    engine::SceneObject* slowMotionBar = nullptr;
    engine::SceneObject* gameScreen = nullptr;
    engine::SceneObject* restartScreen = nullptr;
    engine::SceneObject* riseScreen = nullptr;
    engine::Label* scoreText = nullptr;
    engine::Label* scoreText2 = nullptr;
    engine::Label* highscoreText = nullptr;
    engine::Label* coinText = nullptr;
    engine::Label* newHighscoreText = nullptr;
    engine::Label* bulletCountText = nullptr;

    engine::Joystick* leftStick = nullptr;
    engine::Joystick* rightStick = nullptr;
    engine::SceneObject* camera = nullptr;
    engine::SceneObject* floor = nullptr;
    engine::SceneObject* rightWall = nullptr;
    engine::SceneObject* adService = nullptr;

    // Every bullet made from the player's template, with its game time.
    struct Made {
        engine::ObjectRef object;
        double time;
    };
    std::vector<Made> bullets;
    int jumpPuffs = 0;
    int deathBursts = 0;

    void Frame() { engine.RunFrame(1.0 / 60.0); }
    void Frames(int n) { engine.RunFrames(n, 1.0 / 60.0); }
    void RunFor(double seconds) { engine.RunFor(seconds, 1.0 / 60.0); }

    // Plays of one of the player's sound slots so far.
    size_t Plays(int slot) const;
    size_t Jumps() const;
    engine::SilentAudioOutput& audio() const;

    // An object of the scene with a box collider, for contacts made by tests.
    engine::SceneObject& Prop(const std::string& name, const std::string& tag, engine::Vec3 at);
    // A coin as enemies drop it, its value label on child 0 of child 0.
    engine::SceneObject& Coin(const std::string& label, engine::Vec3 at);
    // Delivers a collision or trigger contact with `other` as the engine does.
    void Touch(engine::SceneObject& other);
    void Enter(engine::SceneObject& other);

private:
    engine::SceneObject& Tagged(const std::string& name, const std::string& tag);
    engine::Label& LabelObject(const std::string& name);
    void BuildArena();
};

// A joystick value at an angle in degrees, of the given length.
engine::Vec2 Stick(float degrees, float length = 1);

}  // namespace playertest
