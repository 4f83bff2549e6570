/*
 * Builds the director's surroundings inside the player's test arena and records what the director
 * makes. Each template adds an entry to `made` when it is copied, with the kind and frame but no
 * position yet, since the copy is placed after the template returns it. Settle fills the position
 * in later, from the PositionReader during a frame and again after it. Tests then ask Of for the
 * copies of a kind and PointOf for where they appeared.
 */
#include "director/DirectorScene.h"

#include <cmath>

// The player's own arena fixture, shared with the player's tests.
#include "player/PlayerScene.cpp"

namespace directortest {

namespace {

// Reads the positions of new copies after the routines of each frame and
// before the frame's removals: a particle may be made and removed in one frame.
struct PositionReader : engine::Behaviour {
    DirectorScene* scene = nullptr;
    void LateUpdate() override { scene->Settle(); }
};

playertest::SceneOptions FloatingPlayer(uint64_t seed) {
    playertest::SceneOptions o;
    o.arena = false;
    o.seed = seed;
    return o;
}

}  // namespace

DirectorScene::DirectorScene(DirectorOptions options)
    : arena(FloatingPlayer(options.seed)), options_(std::move(options)) {
    auto& e = arena.engine;
    auto& object = e.CreateObject("Director");
    object.Add<engine::SoundSource>().clip = "click";
    music = &object.Add<engine::SoundSource>();
    music->clip = "music_arena";
    music->volume = 0.6f;
    director = &object.Add<game::GameController>();

    // Points are handed over in the order of the options, so the index PointOf returns is also the
    // index in enemieTransforms.
    for (size_t i = 0; i < options_.spawnPoints.size(); ++i) {
        auto& point = e.CreateObject("SpawnPoint" + std::to_string(i));
        point.SetPosition(options_.spawnPoints[i]);
        director->enemieTransforms.push_back(point.ref());
    }
    // The templates capture `this` and write to `made`, so the scene must stay at its address and
    // outlive any copying.
    auto logged = [this](const char* name, Made kind) {
        return engine::MakeTemplate(name, [this, name, kind](engine::Engine& en) -> engine::SceneObject& {
            auto& copy = en.CreateObject(name);
            made.push_back({kind, frame, copy.ref(), std::nullopt});
            return copy;
        });
    };
    director->cloneParticle = logged("ParticleA", Made::ParticleA);
    director->cloneParticleB = logged("ParticleB", Made::ParticleB);
    director->cloneParticleC = logged("ParticleC", Made::ParticleC);
    director->cloneParticleD = logged("ParticleD", Made::ParticleD);
    director->enemie = logged("EnemyA", Made::EnemyA);
    director->enemieB = logged("EnemyB", Made::EnemyB);
    director->enemieC = logged("EnemyC", Made::EnemyC);
    director->enemieD = logged("EnemyD", Made::EnemyD);
    director->gunBox = logged("GunBox", Made::GunBox);
    director->duckObj = logged("Duck", Made::Duck);

    e.CreateObject("PositionReader").Add<PositionReader>().scene = this;

    muteButton = &e.CreateObject("MuteButton").Add<engine::Button>();
    director->muteButton = muteButton->object().GetRef<engine::Button>();
    director->mute = {"icon_mute"};
    director->muted = {"icon_muted"};
}

void DirectorScene::Frame() {
    // Counted up before the engine runs, so copies made in the first frame carry 1, and copies
    // made by a test before it carry 0.
    ++frame;
    arena.engine.RunFrame(1.0 / 60.0);
    Settle();
}

void DirectorScene::Settle() {
    // A position is read once and then kept, so it tells where the copy started even if it moves
    // on. A copy that is gone before it was read keeps an empty position.
    for (auto& c : made)
        if (!c.position && c.object) c.position = c.object->Position();
}

std::vector<const Copy*> DirectorScene::Of(Made kind) const {
    std::vector<const Copy*> out;
    for (auto& c : made)
        if (c.kind == kind) out.push_back(&c);
    return out;
}

// Compares x and y within 1e-4 and leaves z out. With the default points a copy at (8, 1) gives 1;
// an unread position gives -1, the same as no match.
int DirectorScene::PointOf(const Copy& copy) const {
    if (!copy.position) return -1;
    for (size_t i = 0; i < options_.spawnPoints.size(); ++i) {
        auto d = *copy.position - options_.spawnPoints[i];
        if (std::fabs(d.x) < 1e-4f && std::fabs(d.y) < 1e-4f) return int(i);
    }
    return -1;
}

}  // namespace directortest
