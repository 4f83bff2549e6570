/*
 * Runs the arena's spawning and its music, restart and menu buttons. Each frame FrameUpdate asks
 * SpawningAllowed, then starts a routine for each enemy kind or drop whose flag is up. A routine
 * lowers its flag before its first wait and raises it at its end, so cycles of one sort follow
 * each other instead of piling up. A cycle under way does not ask SpawningAllowed again. Enemy
 * kinds share EnemyCycle, told apart by a Kind of member pointers, and the two drops share
 * DropCycle.
 */
#include "game/director/GameController.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/player/PlayerController.h"
#include "world/ProgressStore.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"

namespace game {

using world::ProgressStore;
namespace key = world::contract::key;
namespace contract = world::contract;

namespace {

using GC = GameController;

// A Kind holds pointers to members, not values, so one EnemyCycle can read and write the fields of
// whichever kind it is given. index picks the row in the tuning table and must agree with the
// order of world::kEnemyKinds.
const GC::Kind kKindA{.flag = &GC::createEnemieControl,
                      .current = &GC::random,
                      .previous = &GC::oldRandom,
                      .particle = &GC::cloneParticle,
                      .enemy = &GC::enemie,
                      .index = 0};
const GC::Kind kKindB{.flag = &GC::createEnemieBControl,
                      .current = &GC::randomB,
                      .previous = &GC::oldRandomB,
                      .particle = &GC::cloneParticleB,
                      .enemy = &GC::enemieB,
                      .index = 1};
const GC::Kind kKindC{.flag = &GC::createEnemieCControl,
                      .current = &GC::randomC,
                      .previous = &GC::oldRandomC,
                      .particle = &GC::cloneParticleC,
                      .enemy = &GC::enemieC,
                      .index = 2};
const GC::Kind kKindD{.flag = &GC::createEnemieDControl,
                      .current = &GC::randomD,
                      .previous = &GC::oldRandomD,
                      .particle = &GC::cloneParticleD,
                      .enemy = &GC::enemieD,
                      .index = 3};

// In the order of world::kEnemyKinds, which is the order their cycles start in.
const GC::Kind* const kKinds[] = {&kKindA, &kKindB, &kKindC, &kKindD};

// Boxes and ducks fall in from above the arena, anywhere across its width.
constexpr float kDropHeight = 7;
// Both ends can be drawn, in whole units: 27 possible places from -13 to 13.
constexpr int kDropLeft = -13;
constexpr int kDropRight = 13;

}  // namespace

// The sources are later picked by fixed positions in this list, so their order on the object
// matters. They must be gathered before the volume is set, or a stored silence would not take
// effect.
void GameController::StartUp() {
    audioSources = object().GetAll<engine::SoundSource>();
    if (ProgressStore::ReadInt(key::music) == 1) SetMusicVolume(0);
}

void GameController::FrameUpdate() {
    if (SpawningAllowed()) {
        for (const Kind* kind : kKinds) StartCycle(*kind);
        // Only when no drop of its sort is under way, as the cycles' own
        // check would end it at once.
        if (createControl) StartRoutine(createGunBox());
        if (duckControl) StartRoutine(duck());
    }
    RefreshMuteButton();
}

// Each missing piece is logged once in the director's life, as this runs every frame.
bool GameController::SpawningAllowed() {
    auto* player = engine().FindWithTag(contract::tag::Player);
    auto* controller = player ? player->Get<PlayerController>() : nullptr;
    if (!controller) {
        if (!reportedNoPlayer_)
            engine::Log::Write("GameController: no object tagged \"Player\" with a PlayerController; nothing spawns.");
        reportedNoPlayer_ = true;
        return false;
    }
    // A disabled player is an ordinary state, so it stops new cycles without a log line.
    if (!controller->IsActiveAndEnabled()) return false;
    if (enemieTransforms.empty()) {
        if (!reportedNoSpawnPoints_) engine::Log::Write("GameController: no spawn points; nothing spawns.");
        reportedNoSpawnPoints_ = true;
        return false;
    }
    return true;
}

void GameController::CreateEnemie() {
    StartCycle(kKindA);
}
void GameController::CreateEnemieB() {
    StartCycle(kKindB);
}
void GameController::CreateEnemieC() {
    StartCycle(kKindC);
}
void GameController::CreateEnemieD() {
    StartCycle(kKindD);
}

// The flag is tested here because EnemyCycle itself does not test it; starting that directly would
// run two cycles of a kind side by side.
void GameController::StartCycle(const Kind& kind) {
    if (this->*kind.flag) StartRoutine(EnemyCycle(kind));
}

engine::Routine GameController::CreateEnemieWithTime() {
    return EnemyCycle(kKindA);
}
engine::Routine GameController::CreateEnemieBWithTime() {
    return EnemyCycle(kKindB);
}
engine::Routine GameController::CreateEnemieCWithTime() {
    return EnemyCycle(kKindC);
}
engine::Routine GameController::CreateEnemieDWithTime() {
    return EnemyCycle(kKindD);
}

// Takes its Kind by value: the routine lives on across waits, when a reference to a caller's
// temporary could be dead.
engine::Routine GameController::EnemyCycle(Kind kind) {
    this->*kind.flag = false;
    const world::EnemyKindTuning& tuned = world::Tuning::Current().enemies[kind.index];
    // Copied before the first wait, so the tuning row is not read again once the routine has been
    // suspended.
    double waitAfterSpawn = tuned.waitAfterSpawn;
    if (tuned.pauseLast > 0) {
        // The + 1 lets pauseLast itself be drawn, the upper bound being exclusive. Kinds with a
        // pauseLast of 0 skip this pause.
        double pause = engine().random().Range(tuned.pauseFirst, tuned.pauseLast + 1);
        co_await engine::Wait(pause);
    }
    int point = ChooseSpawnPoint(this->*kind.current, this->*kind.previous);
    engine::ObjectRef particle = Create(this->*kind.particle, SpawnPointPosition(point));
    cloneParticleObj = particle;
    co_await engine::Wait(1.0);
    // Each cycle removes its own particle: the shared holder may by now hold
    // another kind's, which would leave this one on screen for good.
    RemoveParticle(particle);
    // The kind's flag is still down, so StartCycle cannot have drawn a new point meanwhile, and
    // the enemy appears where its particle was.
    Create(this->*kind.enemy, SpawnPointPosition(this->*kind.current));
    co_await engine::Wait(waitAfterSpawn);
    this->*kind.flag = true;
}

engine::Routine GameController::createGunBox() {
    return DropCycle(&GC::createControl, &GC::gunBox, 15, 20);
}
engine::Routine GameController::duck() {
    return DropCycle(&GC::duckControl, &GC::duckObj, 5, 15);
}

// Waits first and drops afterwards, so nothing falls at the very start of the arena. With 15 and
// 20 the pause is a whole number of seconds from 15 to 20, both included.
engine::Routine GameController::DropCycle(bool GameController::*flag, engine::Template GameController::*what,
                                          int pauseFirst, int pauseLast) {
    if (!(this->*flag)) co_return;
    this->*flag = false;
    double pause = engine().random().Range(pauseFirst, pauseLast + 1);
    co_await engine::Wait(pause);
    float x = float(engine().random().Range(kDropLeft, kDropRight + 1));
    Create(this->*what, {x, kDropHeight, 0});
    this->*flag = true;
}

// Draws a point different from the kind's last one and records it in both arguments. As previous
// starts at 0, the first draw with several points never gives point 0.
int GameController::ChooseSpawnPoint(int& current, int& previous) {
    int n = int(enemieTransforms.size());
    // A single point is used every time; the draw below needs a second one.
    if (n < 2) {
        current = previous = 0;
        return 0;
    }
    // Ends because at least two points exist: with three points and a previous of 1, a 1 is drawn
    // again and 0 or 2 is kept.
    do {
        current = engine().random().Range(0, n);
    } while (current == previous);
    previous = current;
    return current;
}

// A bad index or a spawn point that no longer exists gives the origin, so a cycle goes on instead
// of failing.
engine::Vec3 GameController::SpawnPointPosition(int index) const {
    if (index < 0 || size_t(index) >= enemieTransforms.size() || !enemieTransforms[size_t(index)]) return {};
    return enemieTransforms[size_t(index)]->Position();
}

// An unset template yields an empty reference; the cycle keeps its timing and RemoveParticle
// accepts the empty result.
engine::ObjectRef GameController::Create(const engine::Template& t, engine::Vec3 position) {
    if (!t) return {};
    return engine().Instantiate(t, position, engine::Rotation::Identity()).ref();
}

// The particle may have gone, or be due to go, during the second's wait, so both are checked
// before removal.
void GameController::RemoveParticle(const engine::ObjectRef& particle) {
    if (auto* p = particle.get(); p && !p->removalPending()) engine().Remove(*p);
}

// Reads the stored setting each frame, so the picture follows a change made anywhere, not just by
// Mute.
void GameController::RefreshMuteButton() {
    if (muteButton) muteButton->image = ProgressStore::ReadInt(key::music) == 1 ? mute : muted;
}

void GameController::Click() {
    if (!audioSources.empty()) audioSources[contract::sound::DirectorClick]->Play();
}

// Does nothing when the object has too few sources to include the music one.
void GameController::SetMusicVolume(float volume) {
    if (audioSources.size() <= size_t(contract::sound::DirectorMusic)) return;
    audioSources[contract::sound::DirectorMusic]->SetVolume(volume);
}

// A stored 1 means the music is silent. Volume and store change together, so StartUp finds the
// same state when the scene is loaded again.
void GameController::Mute() {
    Click();
    if (ProgressStore::ReadInt(key::music) == 1) {
        SetMusicVolume(1);
        ProgressStore::WriteInt(key::music, 0);
    } else {
        SetMusicVolume(0);
        ProgressStore::WriteInt(key::music, 1);
    }
}

void GameController::Restart() {
    Click();
    engine().LoadScene(engine().ActiveSceneIndex());
}

void GameController::MainMenu() {
    Click();
    engine().LoadScene(contract::kMenuScene);
}

// The cycle flags and drawn indices are not declared, so they begin from their initialisers in the
// header.
void GameController::Declare(engine::Declaration<GameController>& d) {
    // Field names spelled as the arena scenes carry them: fixed.
    d.Field("enemieTransforms", &GC::enemieTransforms);
    d.Field("enemie", &GC::enemie);
    d.Field("enemieB", &GC::enemieB);
    d.Field("enemieC", &GC::enemieC);
    d.Field("enemieD", &GC::enemieD);
    d.Field("cloneParticle", &GC::cloneParticle);
    d.Field("cloneParticleB", &GC::cloneParticleB);
    d.Field("cloneParticleC", &GC::cloneParticleC);
    d.Field("cloneParticleD", &GC::cloneParticleD);
    d.Field("gunBox", &GC::gunBox);
    d.Field("duckObj", &GC::duckObj);
    d.Field("mute", &GC::mute);
    d.Field("muted", &GC::muted);
    d.Field("muteButton", &GC::muteButton);
    d.Operation("Mute", &GC::Mute);
    d.Operation("Restart", &GC::Restart);
    d.Operation("MainMenu", &GC::MainMenu);
}

}  // namespace game
