// What an arena scene must hold for the player, the director, the camera and
// the enemies they create.
#include "world/ContractRun.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace world {

namespace tag = contract::tag;
namespace count = contract::count;

namespace {
// Handed to Tagged as the reason, which it puts in brackets in the message when a tag is missing
// or hidden.
const std::string kPlayerStart = "PlayerController looks it up at start-up";
}  // namespace

// Gathers every shortfall instead of stopping at the first. A failed look-up reports itself and
// gives an empty NodeRef, which the later checks either skip or accept, so the order here decides
// only the order of the messages.
void ContractRun::CheckArena() {
    NodeRef player = Tagged(tag::Player, "enemies, bullets and the director look it up");
    NodeRef gun = Tagged(tag::Gun, kPlayerStart);
    for (auto t : {tag::SlowMotionBar, tag::HPBar, tag::GameScreen, tag::RestartScreen, tag::RiseScreen})
        Tagged(t, kPlayerStart);
    Needs(Tagged(tag::JoyStick1, kPlayerStart), "Joystick", "the left joystick");
    Needs(Tagged(tag::JoyStick2, kPlayerStart), "Joystick", "the right joystick");
    if (player) {
        // WithTag counts hidden objects too, unlike Tagged, so a spare player that starts hidden
        // is still reported.
        auto players = scene_.WithTag(tag::Player);
        if (players.size() > 1) Problem(Scene(players[1]), "a second object tagged 'Player'; an arena has one player");
        CheckPlayer(player);
    }
    CheckGun(gun);
    CheckDirector(player);
    CheckCamera();
    CheckEnvironment();
}

// The caller must pass a non-empty reference, since the mask and field checks read the node
// without testing it. Component checks come first and run even without a PlayerController.
void ContractRun::CheckPlayer(const NodeRef& player) {
    const std::string role = "the player";
    const ComponentDesc* controller = Needs(player, "PlayerController", role);
    Needs(player, "RigidBody", role);
    Needs(player, "BoxCollider", role);
    Needs(player, "SpriteRenderer", role);
    // CheckAnimator reads the built component, so it is worth calling only once the description is
    // known to have one.
    if (Needs(player, "Animator", role)) CheckAnimator(player);
    NeedsAtLeast(player, "SoundSource", count::kPlayerSounds, role);
    NeedsChild(player, 0, role, "its feet, where jump puffs appear");
    // Everything below reads the controller's fields; Needs has already reported its absence.
    if (!controller) return;

    NeedsField(player, *controller, "speed");
    // The bullet's own parts are checked only if the template is found, ready and has a root.
    // Otherwise NeedsTemplate gives null and this step is skipped.
    if (const TemplateEntry* bullet = NeedsTemplate(player, *controller, "bullet"))
        CheckPlayerBullet(*bullet, "template '" + bullet->name + "' (bullet of PlayerController)");
    NeedsField(player, *controller, "jumpParticle");
    NeedsField(player, *controller, "deathParticle");
    // The laser point may be any object of the scene, so its child is looked up there and not
    // under the player.
    if (NodeRef laser = FieldTarget(player, *controller, "laserPoint"))
        NeedsChild(laser, 0, "the laser point", "its position gives the laser's direction");
    // A gun picture for each weapon of the tuning table, by weapon id.
    size_t weapons = Tuning::Current().weapons.size();
    // Equal bounds ask for an exact length: with five weapons in the table, both four and six
    // pictures are reported.
    NeedsLength(player, *controller, "gunSprites", weapons, weapons);
    for (auto label :
         {"scoreText", "scoreText2", "highscorecoreText", "coinText", "newHıghscoreText", "bulletCountText"})
        NeedsField(player, *controller, label);
    CheckPlayerMasks(player, *controller);

    // Minus one means there is no such screen. Tagged has reported that in CheckArena by now, so
    // the bindings are skipped rather than reported as well.
    int riseScreen = -1;
    for (int n : scene_.WithTag(tag::RiseScreen)) riseScreen = n;
    if (riseScreen >= 0)
        for (auto op : {"RiseWithCoin", "RiseWithAd", "Death"})
            NeedsBinding(-1, riseScreen, "PlayerController", op, std::nullopt, player.node, "a revive screen control");
}

// Both masks are compared with the layer of the player's root object only, not with those of its
// children.
void ContractRun::CheckPlayerMasks(const NodeRef& player, const ComponentDesc& controller) {
    int own = player.get().layer;
    // The aim ray gives the point bullets fly to: it must stop at enemies
    // and walls, never at the player itself.
    if (auto aim = NeedsMask(player, controller, "layer")) {
        if (aim->Contains(own))
            Problem(player,
                    "field 'layer' of PlayerController must not contain the player's own layer " + LayerName(own));
        // EnvironmentLayers gives a set, so a layer shared by ten walls is reported once and not
        // ten times.
        for (int l : EnvironmentLayers())
            if (!aim->Contains(l))
                Problem(player,
                        "field 'layer' of PlayerController must contain the environment's layer " + LayerName(l));
    }
    // An unset mask ends the condition before it is read. This mask has one rule only: unlike the
    // aim mask, it need not contain the environment.
    if (auto laser = NeedsMask(player, controller, "laserLayer"); laser && laser->Contains(own))
        Problem(player,
                "field 'laserLayer' of PlayerController must not contain the player's own layer " + LayerName(own));
}

// Children are found by position, so swapping the gun's first two children exchanges muzzle and
// laser origin. An empty gun passes through quietly, as each helper returns at once for it.
void ContractRun::CheckGun(const NodeRef& gun) {
    const std::string role = "the gun";
    Needs(gun, "SpriteRenderer", role);
    NeedsChild(gun, 0, role, "the muzzle, where player bullets appear");
    NodeRef origin = NeedsChild(gun, 1, role, "the laser origin");
    Needs(origin, "LineRenderer", "the gun's laser origin");
}

// The player may be empty here; the director is still checked, with minus one as the player's
// layer.
void ContractRun::CheckDirector(const NodeRef& player) {
    const std::string role = "the director";
    NodeRef director = Unique("GameController", role);
    if (!director) return;
    // Unique chose this node because it carries a GameController, so the look-up finds one and can
    // be dereferenced.
    const ComponentDesc& controller = *director.desc->Component(director.node, "GameController");
    NeedsAtLeast(director, "SoundSource", count::kDirectorSounds, role);
    NeedsLength(director, controller, "enemieTransforms", size_t(count::kMinSpawnPoints), kAny);

    int playerLayer = player ? player.get().layer : -1;
    // The index goes on to CheckEnemy as the enemy's kind, so the order of kEnemyKinds matters and
    // not just its contents.
    for (size_t k = 0; k < kEnemyKinds.size(); ++k) {
        std::string field(kEnemyKinds[k].field);
        if (const TemplateEntry* enemy = NeedsTemplate(director, controller, field))
            CheckEnemy(*enemy, k, playerLayer, "template '" + enemy->name + "' (" + field + " of GameController)");
    }
    for (const EnemyKindName& k : kEnemyKinds) NeedsField(director, controller, std::string(k.particle));
    if (const TemplateEntry* box = NeedsTemplate(director, controller, "gunBox"))
        CheckProp(*box, tag::GunBox, "GunBoxController", "template '" + box->name + "' (gunBox of GameController)");
    if (const TemplateEntry* duck = NeedsTemplate(director, controller, "duckObj"))
        CheckProp(*duck, tag::Duck, "DuckBombController", "template '" + duck->name + "' (duckObj of GameController)");
    NeedsField(director, controller, "mute");
    NeedsField(director, controller, "muted");

    // The field names one object, so the binding must sit on exactly that button; one elsewhere in
    // the scene does not count.
    if (NodeRef mute = FieldTarget(director, controller, "muteButton"))
        NeedsBinding(mute.node, -1, "GameController", "Mute", std::nullopt, director.node, "the mute button");
    // As with the revive screen, a missing screen was reported by Tagged. Any button below the
    // screen will do for each operation.
    int restartScreen = -1;
    for (int n : scene_.WithTag(tag::RestartScreen)) restartScreen = n;
    if (restartScreen >= 0)
        for (auto op : {"Restart", "MainMenu"})
            NeedsBinding(-1, restartScreen, "GameController", op, std::nullopt, director.node,
                         "a results screen control");
}

// Takes the first shown camera marked primary, or failing that the first shown one. With shown
// cameras A and B not primary and C primary, A is taken, B passed over, and C replaces A and ends
// the loop.
void ContractRun::CheckCamera() {
    if (!Known("Camera")) return;
    NodeRef main;
    for (int n : scene_.WithComponent("Camera")) {
        if (!scene_.ActiveInHierarchy(n)) continue;
        // A camera that does not set the field counts as primary.
        bool primary = scene_.Component(n, "Camera")->BoolField("primary", true);
        if (!main || primary) main = Scene(n);
        if (primary) break;
    }
    if (!main) {
        Problem("no shown object carries a Camera: the arena needs its main camera");
        return;
    }
    Needs(main, "CameraShake", "the main camera");
    NeedsAtLeast(main, "SoundSource", 1, "the main camera");
}

// Hidden pieces need a solid collider as well, but at least one piece must be shown at the start.
void ContractRun::CheckEnvironment() {
    auto environment = scene_.WithTag(tag::Enviroment);
    bool shown = false;
    for (int n : environment) {
        shown = shown || scene_.ActiveInHierarchy(n);
        NeedsCollider(Scene(n), false, "the environment");
    }
    if (!shown) Problem("no shown object tagged 'Enviroment': the arena has no floor, walls or platforms");
    // Jump zones need a trigger collider instead of a solid one. A scene without zones is no
    // problem.
    for (int n : scene_.WithTag(tag::EnemieJump)) NeedsCollider(Scene(n), true, "an enemy jump zone");
}

}  // namespace world
