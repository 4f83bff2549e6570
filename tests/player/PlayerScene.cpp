/*
 * Builds the world the player tests run in and gives them ways to drive and observe it. The
 * constructor clears the store, creates the objects around the player, and adds the controller
 * last, wiring its templates, labels and masks before any frame runs. Tests then write the store,
 * run a first frame for start-up, and act through the joysticks or through direct contacts.
 * Results are read back from the controller, from recorded sounds and animator triggers, and from
 * counters that the templates raise as they create objects.
 */
#include "player/PlayerScene.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "game/services/AdController.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

namespace playertest {

namespace layer = world::contract::layer;

// Zero degrees points along +x and angles grow towards +y, so 90 degrees at length 0.5 gives about
// (0, 0.5).
engine::Vec2 Stick(float degrees, float length) {
    float a = degrees * 0.017453292f;
    return {std::cos(a) * length, std::sin(a) * length};
}

// Nothing here runs a frame, so a test can still change the store or the controller before
// start-up.
PlayerScene::PlayerScene(SceneOptions options) : engine(options.seed) {
    // Store contents outlive a scene, so they are cleared here to keep one test's values out of
    // the next. Test values must therefore be written after construction.
    world::ProgressStore::Reset();

    player = &Tagged("Player", "Player");
    player->SetLayer(layer::Player);
    player->SetPosition({0, 0.5f, 0});
    body = &player->Add<engine::RigidBody>();
    // Without a floor the player would fall for the whole test.
    if (!options.arena) body->gravityScale = 0;
    box = &player->Add<engine::BoxCollider>();
    sprite = &player->Add<engine::SpriteRenderer>();
    animator = &player->Add<engine::Animator>();
    // The slot number is part of the clip name, and Plays counts by that name.
    for (int slot = 0; slot < 5; ++slot) player->Add<engine::SoundSource>().clip = "player-slot" + std::to_string(slot);
    feet = &engine.CreateObject("Feet", player);
    feet->SetLocalPosition({0, -0.5f, 0});

    // The gun is a separate object, not a child of the player; the muzzle and laser origin are its
    // children and move with it.
    gun = &Tagged("Gun", "Gun");
    gun->SetPosition({0.3f, 0.5f, 0});
    gunSprite = &gun->Add<engine::SpriteRenderer>();
    muzzle = &engine.CreateObject("Muzzle", gun);
    muzzle->SetLocalPosition({0.5f, 0, 0});
    laserOrigin = &engine.CreateObject("LaserOrigin", gun);
    laserOrigin->SetLocalPosition({0.2f, 0, 0});
    laserLine = &laserOrigin->Add<engine::LineRenderer>();

    laserPoint = &engine.CreateObject("LaserPoint");
    engine.CreateObject("LaserTip", laserPoint).SetLocalPosition({1, 0, 0});

    hpBar = &Tagged("HPBar", "HPBar");
    slowMotionBar = &Tagged("SlowMotionBar", "SlowMotionBar");
    gameScreen = &Tagged("GameScreen", "GameScreen");
    restartScreen = &Tagged("RestartScreen", "RestartScreen");
    riseScreen = &Tagged("RiseScreen", "RiseScreen");
    scoreText = &LabelObject("ScoreText");
    scoreText->SetText("SCORE : 0");
    scoreText2 = &LabelObject("ScoreText2");
    highscoreText = &LabelObject("HighscoreText");
    coinText = &LabelObject("CoinText");
    newHighscoreText = &LabelObject("NewHighscoreText");
    bulletCountText = &LabelObject("BulletCountText");
    // The tags differ from the object names here, so a lookup by tag must use JoyStick1 and
    // JoyStick2.
    leftStick = &Tagged("LeftStick", "JoyStick1").Add<engine::Joystick>();
    rightStick = &Tagged("RightStick", "JoyStick2").Add<engine::Joystick>();

    camera = &engine.CreateObject("Camera");
    camera->SetPosition({0, 2, -10});
    camera->Add<engine::Camera>();

    if (options.arena) BuildArena();
    if (options.adService) {
        adService = &Tagged("AdService", "AdController");
        adService->Add<game::AdController>();
    }

    // Added after the objects above exist; the fields set below are filled before the first frame
    // starts the controller.
    game::PlayerController& pc = player->Add<game::PlayerController>();
    controller = &pc;
    pc.speed = options.speed;
    // The template callbacks capture this scene and write to its members, so the scene must stay
    // at the same address while they can run.
    pc.bullet = engine::MakeTemplate("Bullet", [this](engine::Engine& e) -> engine::SceneObject& {
        engine::SceneObject& b = e.CreateObject("Bullet");
        b.SetLayer(layer::PlayerBullet);
        auto& rb = b.Add<engine::RigidBody>();
        rb.gravityScale = 0;
        rb.bullet = true;
        auto& c = b.Add<engine::CircleCollider>();
        c.isTrigger = true;
        c.radius = 0.1f;
        b.Add<game::BulletController>();
        // Kept as a reference with its creation time, because a bullet may be destroyed before the
        // test looks at it.
        bullets.push_back({b.ref(), e.Time()});
        return b;
    });
    pc.jumpParticle = engine::MakeTemplate("JumpPuff", [this](engine::Engine& e) -> engine::SceneObject& {
        ++jumpPuffs;
        return e.CreateObject("JumpPuff");
    });
    pc.deathParticle = engine::MakeTemplate("DeathBurst", [this](engine::Engine& e) -> engine::SceneObject& {
        ++deathBursts;
        return e.CreateObject("DeathBurst");
    });
    pc.laserPoint = laserPoint->ref();
    // Eight sprites, gun0 to gun7, cover weapon ids 1 to 7 that tests use with a weapon count of
    // 8.
    for (int i = 0; i < 8; ++i) pc.gunSprites.push_back({"gun" + std::to_string(i)});
    pc.scoreText = scoreText->object().GetRef<engine::Label>();
    pc.scoreText2 = scoreText2->object().GetRef<engine::Label>();
    pc.highscorecoreText = highscoreText->object().GetRef<engine::Label>();
    pc.coinText = coinText->object().GetRef<engine::Label>();
    pc.newHıghscoreText = newHighscoreText->object().GetRef<engine::Label>();
    pc.bulletCountText = bulletCountText->object().GetRef<engine::Label>();
    // Player, bullet and pickup layers are left out of this mask; the laser mask is narrower still
    // and holds the environment alone.
    pc.layer = engine::LayerMask::Of(layer::Environment).With(layer::Enemy).With(layer::Prop);
    pc.laserLayer = engine::LayerMask::Of(layer::Environment);
}

// The inner space runs from x -11.5 to 11.5 and from y 0 to 8.5. Side walls span y -5 to 15,
// crossing floor and ceiling, so the corners have no gaps.
void PlayerScene::BuildArena() {
    // `at` is the centre of the box: the floor at y -0.5 with height 1 has its top at 0.
    auto wall = [this](const char* name, engine::Vec3 at, engine::Vec2 size) {
        // The tag must keep this spelling, since it is the one that arms a jump on landing.
        engine::SceneObject& o = Tagged(name, "Enviroment");
        o.SetLayer(layer::Environment);
        o.SetPosition(at);
        o.Add<engine::BoxCollider>().size = size;
        return &o;
    };
    floor = wall("Floor", {0, -0.5f, 0}, {60, 1});
    rightWall = wall("RightWall", {12, 5, 0}, {1, 20});
    wall("LeftWall", {-12, 5, 0}, {1, 20});
    wall("Ceiling", {0, 9, 0}, {60, 1});
}

engine::SceneObject& PlayerScene::Tagged(const std::string& name, const std::string& tag) {
    engine::SceneObject& o = engine.CreateObject(name);
    o.SetTag(tag);
    return o;
}

// Sets no tag; the controller gets these labels through the references wired in the constructor.
engine::Label& PlayerScene::LabelObject(const std::string& name) {
    return engine.CreateObject(name).Add<engine::Label>();
}

// The cast to a reference throws std::bad_cast if the engine uses another kind of output, so a
// wrong setup fails loudly.
engine::SilentAudioOutput& PlayerScene::audio() const {
    return dynamic_cast<engine::SilentAudioOutput&>(const_cast<engine::Engine&>(engine).audio());
}

// Only slots 0 to 4 have a source; another number names a clip the player does not have.
size_t PlayerScene::Plays(int slot) const {
    return audio().CountOf("player-slot" + std::to_string(slot));
}

// Counts over the animator's whole trigger history, so the result covers the scene since it was
// built.
size_t PlayerScene::Jumps() const {
    const auto& fired = animator->firedTriggers();
    return size_t(std::count(fired.begin(), fired.end(), "jumpTrigger"));
}

// The collider is solid, not a trigger. Tests place props at (50, 50), far from the player, so
// that only contacts they make themselves reach it.
engine::SceneObject& PlayerScene::Prop(const std::string& name, const std::string& tag, engine::Vec3 at) {
    engine::SceneObject& o = Tagged(name, tag);
    o.SetLayer(layer::Prop);
    o.SetPosition(at);
    o.Add<engine::BoxCollider>();
    return o;
}

// The label text is stored as given, including empty or non-numeric text, which lets tests try bad
// values.
engine::SceneObject& PlayerScene::Coin(const std::string& label, engine::Vec3 at) {
    engine::SceneObject& coin = Tagged("Coin", "Coin");
    coin.SetLayer(layer::Pickup);
    coin.SetPosition(at);
    coin.Add<engine::CircleCollider>().isTrigger = true;
    engine::SceneObject& canvas = engine.CreateObject("Canvas", &coin);
    engine.CreateObject("Value", &canvas).Add<engine::Label>().SetText(label);
    return coin;
}

// Calls the controller at once without a physics step, so effects can be checked before the next
// frame. The contact carries the other object, its collider and the player's box.
void PlayerScene::Touch(engine::SceneObject& other) {
    controller->CollisionContact({&other, other.Get<engine::Collider>(), box});
}

// Takes the trigger path whatever the collider's isTrigger says, so a solid Prop can stand in for
// an explosion.
void PlayerScene::Enter(engine::SceneObject& other) {
    controller->TriggerContact({&other, other.Get<engine::Collider>(), box});
}

}  // namespace playertest
