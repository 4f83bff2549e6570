/*
 * A test constructs an Arena, adds a player, enemies and obstacles, steps the engine frame by
 * frame, then reads the enemies' fields, the object list and the Recorder's logs. The templates
 * are builders that run when an object is instantiated, so they read the arena's current fields at
 * that moment and the arena must outlive them at a fixed address. Player must be called before
 * player() is used. Enemies get their bullet, burst and coin templates from the arena, and bullets
 * get their puff and explosion the same way.
 */
#pragma once
// A small arena built in code for the enemy and bullet tests: no gravity, a
// player (the real PlayerController, left switched off so that its start-up
// does not look for a HUD), walls, zones, a camera with its shake, and
// templates for enemies, bullets, puffs, explosions, death bursts and coins.
// A Recorder, created after everything it watches, logs every new bullet with
// the force pending on it and every force pending on a watched enemy.
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Label.h"
#include "game/enemies/BulletController.h"
#include "game/enemies/CameraShake.h"
#include "game/enemies/EnemieCController.h"
#include "game/enemies/EnemieController.h"
#include "game/enemies/EnemieControllerB.h"
#include "game/enemies/EnemieDController.h"
#include "game/player/PlayerController.h"
#include "world/ProgressStore.h"
#include "world/WorldContract.h"

namespace arena {

using namespace engine;
namespace layer = world::contract::layer;

// Shorter than the 0.02 s physics step the tests count on, so a frame may run no physics step at
// all: the first step falls in the second frame, at 2/60 = 0.033 s.
inline constexpr double kFrame = 1.0 / 60.0;
inline const Color kHitTint{1, 0.5f, 0.5f, 1};
inline const Color kEnemyTrail{1, 0.2f, 0.2f, 0.8f};

// Zones, pickups, bullets and other enemies are left out, so a sight ray passes through them and
// can end at a wall or the player.
inline LayerMask SightMask() {
    return LayerMask::Of(layer::Environment).With(layer::Player);
}

// Values are copied when the bullet is first seen, so they stay readable after it has gone. The
// reference tests false once the bullet is removed.
struct Shot {
    double time;
    Vec2 position;
    Vec2 force;
    int playerHit;
    ObjectRef bullet;
};

// One entry per physics step in which a force was pending, not one per call that added a force.
struct Push {
    double time;
    Vec2 force;
};

// Scans in two hooks: the physics step catches shots while their force is still pending, and the
// late update catches bullets made outside a step.
class Recorder : public Behaviour {
public:
    std::vector<Shot> shots;
    std::vector<Push> pushes;
    ObjectRef watched;
    int physicsSteps = 0;

    void PhysicsStep() override {
        ++physicsSteps;
        LookForBullets();
        // An empty reference, meaning nothing watched or an enemy already removed, logs nothing.
        // Steps with zero force are skipped, so the size of the list is the number of real pushes.
        if (watched)
            if (auto* body = watched->Get<RigidBody>(); body && body->pendingForce() != Vec2{})
                pushes.push_back({engine().Time(), body->pendingForce()});
    }
    // Bullets made by timed routines show up here, in the frame they are made.
    void LateUpdate() override { LookForBullets(); }

private:
    void LookForBullets() {
        for (SceneObject* o : engine().AllObjects()) {
            // A living bullet turns up in each later scan, so it has to be checked against the log
            // to be recorded once.
            if (!o->Get<game::BulletController>() || Seen(o)) continue;
            auto* body = o->Get<RigidBody>();
            shots.push_back({engine().Time(), o->Position().xy(), body ? body->pendingForce() : Vec2{},
                             o->Get<game::BulletController>()->playerHit, o->ref()});
        }
    }
    bool Seen(SceneObject* o) const {
        for (auto& s : shots)
            if (s.bullet.raw() == o) return true;
        return false;
    }
};

class Arena {
public:
    Engine engine;
    // The builders capture this, so an Arena must not be copied or moved once constructed.
    Template puff, explosion, deathBurst, coin, enemyBullet, playerBullet;
    // A very heavy enemy bullet barely moves: it stays where it was made.
    float enemyBulletMass = 1;
    // Puffs live one second; this counts every one made.
    int puffsMade = 0;

    explicit Arena(uint64_t seed = 7) : engine(seed) {
        // Progress is shared between arenas, so a weapon written by an earlier test would carry
        // over. A test must therefore write its own WeaponID after constructing the arena.
        world::ProgressStore::Reset();
        engine.physics().SetGravity({0, 0});
        puff = MakeTemplate("puff", [this](Engine& e) -> SceneObject& {
            ++puffsMade;
            return e.CreateObject("puff");
        });
        deathBurst = MakeTemplate("deathBurst", [](Engine& e) -> SceneObject& { return e.CreateObject("deathBurst"); });
        explosion = MakeTemplate("explosion", [](Engine& e) -> SceneObject& {
            auto& o = e.CreateObject("explosion");
            o.SetTag("Explosion");
            o.SetLayer(layer::Zone);
            // A trigger reports the overlap without pushing. It reaches 1.5 units to each side of
            // the blast's centre.
            auto& area = o.Add<BoxCollider>();
            area.isTrigger = true;
            area.size = {3, 3};
            return o;
        });
        coin = MakeTemplate("coin", [](Engine& e) -> SceneObject& {
            auto& o = e.CreateObject("coin");
            o.SetTag("Coin");
            o.SetLayer(layer::Pickup);
            // The label sits two levels down, coin to holder to label. CoinLabel walks the same
            // path, so the two must change together.
            auto& holder = e.CreateObject("holder", &o);
            e.CreateObject("label", &holder).Add<Label>();
            return o;
        });
        enemyBullet = BulletTemplate(false);
        playerBullet = BulletTemplate(true);
    }

    // The cast is unchecked: it holds as long as the engine is built with the silent output.
    SilentAudioOutput& audio() { return static_cast<SilentAudioOutput&>(engine.audio()); }

    // ---- the scene ----

    game::PlayerController& Player(Vec3 position, Vec2 size = {1, 1}) {
        auto& o = engine.CreateObject("player");
        o.SetTag("Player");
        o.SetLayer(layer::Player);
        o.SetPosition(position);
        auto& body = o.Add<RigidBody>();
        body.gravityScale = 0;
        body.mass = 1000;
        o.Add<BoxCollider>().size = size;
        o.Add<SpriteRenderer>();
        auto& controller = o.Add<game::PlayerController>();
        controller.SetEnabled(false);
        // Score and hp still change on the switched-off controller, because bullets and enemies
        // act on it directly.
        player_ = &controller;
        return controller;
    }
    // Dereferences null if Player has not been called; after several calls it gives the latest
    // player.
    game::PlayerController& player() { return *player_; }

    // A fixed collider; `offset` moves the collider away from the object's
    // own position.
    SceneObject& Wall(Vec3 position, Vec2 size, Vec2 offset = {}) {
        auto& o = engine.CreateObject("wall");
        // The tests compare against this exact spelling, so it can't be changed here alone.
        o.SetTag("Enviroment");
        o.SetLayer(layer::Environment);
        o.SetPosition(position);
        auto& c = o.Add<BoxCollider>();
        c.size = size;
        c.offset = offset;
        return o;
    }

    // The tag also becomes the object's name. An enemy passes through the zone, since its collider
    // is a trigger.
    SceneObject& Zone(std::string tag, Vec3 position, Vec2 size) {
        auto& o = engine.CreateObject(tag);
        o.SetTag(tag);
        o.SetLayer(layer::Zone);
        o.SetPosition(position);
        auto& c = o.Add<BoxCollider>();
        c.isTrigger = true;
        c.size = size;
        return o;
    }

    game::CameraShake& Camera() {
        auto& o = engine.CreateObject("camera");
        o.SetPosition({0, 0, -10});
        // Qualified because this method's name hides the component type inside the class. The
        // member called engine is no obstacle: a name before :: is looked up among namespaces and
        // types.
        o.Add<engine::Camera>();
        o.Add<SoundSource>().clip = "explosion";
        return o.Add<game::CameraShake>();
    }

    template <class Kind>
    Template EnemyTemplate(std::string tag) {
        // The tag is captured by value because the builder runs after this call's argument is
        // gone.
        return MakeTemplate(tag, [this, tag](Engine& e) -> SceneObject& {
            auto& o = e.CreateObject(tag);
            o.SetTag(tag);
            o.SetLayer(layer::Enemy);
            auto& body = o.Add<RigidBody>();
            body.gravityScale = 0;
            // Heavy enough that pushes hardly disturb positions: a recoil of 750 over one 0.02 s
            // step changes the speed by 750 * 0.02 / 1000 = 0.015.
            body.mass = 1000;
            o.Add<BoxCollider>();
            o.Add<SpriteRenderer>();
            o.Add<SoundSource>().clip = "enemyHit";
            // The gun must stay the enemy's first child and the muzzle the gun's first child,
            // since the tests reach both by Child(0).
            auto& gun = e.CreateObject("gun", &o);
            gun.Add<SpriteRenderer>();
            e.CreateObject("muzzle", &gun).SetLocalPosition({0.75f, 0.25f, 0});
            auto& k = o.Add<Kind>();
            k.bullet = enemyBullet;
            k.deathParticle = deathBurst;
            k.coin = coin;
            // A kind with a list of guns gets five, in the order that its gunInt of 1 to 5
            // selects; a kind with a single gun gets a picture named after its tag, such as
            // "EnemieBGun".
            if constexpr (requires { k.guns; })
                k.guns = {{"glock"}, {"deagle"}, {"revolver"}, {"uzi"}, {"sniper"}};
            else
                k.gun = {tag + "Gun"};
            k.layer = SightMask();
            k.trail = kEnemyTrail;
            return o;
        });
    }

    // The reference dangles once the enemy is removed, so a test that outlives the enemy keeps an
    // ObjectRef instead.
    template <class Kind>
    Kind& Enemy(Vec3 position) {
        // In the order of KindIndex; a new kind needs an entry in both.
        static const char* tags[] = {"Enemie", "EnemieB", "EnemieC", "EnemieD"};
        std::string tag = tags[KindIndex<Kind>()];
        SceneObject& o = engine.Instantiate(EnemyTemplate<Kind>(tag), position, Rotation::Identity());
        return *o.Get<Kind>();
    }

    // A bullet as its firer leaves it, at rest at `position`.
    game::BulletController& Bullet(bool fromPlayer, Vec3 position, bool explosive = false) {
        SceneObject& o = engine.Instantiate(fromPlayer ? playerBullet : enemyBullet, position, Rotation::Identity());
        auto& b = *o.Get<game::BulletController>();
        // The template leaves this flag alone, so it is set here, as a firing player would.
        if (fromPlayer) b.playerControl = true;
        if (explosive) b.PlayerExplosionBullet();
        return b;
    }

    // Created last, so that its physics step runs after everything it watches.
    Recorder& Record(SceneObject* watched = nullptr) {
        auto& r = engine.CreateObject("recorder").Add<Recorder>();
        if (watched) r.watched = watched->ref();
        return r;
    }

    // ---- looking at it ----

    int Count(const std::string& name) const {
        int n = 0;
        for (SceneObject* o : engine.AllObjects())
            if (o->name() == name && !o->removalPending()) ++n;
        return n;
    }
    // Unlike Count, this keeps objects whose removal is pending.
    std::vector<SceneObject*> Named(const std::string& name) const {
        std::vector<SceneObject*> out;
        for (SceneObject* o : engine.AllObjects())
            if (o->name() == name) out.push_back(o);
        return out;
    }
    static std::string CoinLabel(SceneObject& c) { return c.Child(0)->Child(0)->Get<Label>()->text(); }

    void Frames(int n) { engine.RunFrames(n, kFrame); }
    // Runs 1/60 s frames until the game time has reached `t`.
    void RunUntil(double t) {
        while (engine.Time() < t - 1e-9) engine.RunFrame(kFrame);
    }

private:
    // Any type not named falls through to 3, so a further kind without its own branch would
    // silently get kind D's tag.
    template <class Kind>
    static constexpr int KindIndex() {
        if constexpr (std::is_same_v<Kind, game::EnemieController>)
            return 0;
        else if constexpr (std::is_same_v<Kind, game::EnemieControllerB>)
            return 1;
        else if constexpr (std::is_same_v<Kind, game::EnemieCController>)
            return 2;
        else
            return 3;
    }

    Template BulletTemplate(bool fromPlayer) {
        return MakeTemplate(fromPlayer ? "playerBullet" : "enemyBullet", [this, fromPlayer](Engine& e) -> SceneObject& {
            auto& o = e.CreateObject("bullet");
            o.SetLayer(fromPlayer ? layer::PlayerBullet : layer::EnemyBullet);
            auto& body = o.Add<RigidBody>();
            body.gravityScale = 0;
            // At mass 1 a force of 2000 over one 0.02 s step gives 40 units a second, or 0.8 units
            // a step. That is four times the bullet's width, so a hit must not depend on where a
            // step happens to end.
            body.bullet = true;
            // Read as each bullet is made, so a test may change the mass after constructing the
            // arena.
            body.mass = fromPlayer ? 1 : enemyBulletMass;
            auto& c = o.Add<CircleCollider>();
            c.isTrigger = true;
            c.radius = 0.1f;
            o.Add<TrailRenderer>();
            auto& b = o.Add<game::BulletController>();
            b.hitParticle = puff;
            b.explosion = explosion;
            return o;
        });
    }

    game::PlayerController* player_ = nullptr;
};

// A contact as the engine hands it to a bullet touching `other`.
inline Contact TouchOf(SceneObject& other) {
    // Passing this straight to TriggerContact delivers a hit without moving anything or waiting
    // for a physics step.
    return Contact{&other, other.Get<Collider>(), nullptr};
}

}  // namespace arena
