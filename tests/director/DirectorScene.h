#pragma once
// An arena for the director: the player's test arena (the player floats, so it
// neither falls nor dies), spawn points, a director with its click and music,
// the mute button, and templates that log every copy the director makes.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/director/GameController.h"
#include "player/PlayerScene.h"

namespace directortest {

// The kinds of copies, by the template they came from.
enum class Made { ParticleA, ParticleB, ParticleC, ParticleD, EnemyA, EnemyB, EnemyC, EnemyD, GunBox, Duck };

struct Copy {
    Made kind;
    int frame;  // the frame (counted from 1) in which it was made
    engine::ObjectRef object;
    std::optional<engine::Vec3> position;
};

struct DirectorOptions {
    std::vector<engine::Vec3> spawnPoints{{-8, 1, 0}, {8, 1, 0}};
    uint64_t seed = 7;
};

class DirectorScene {
public:
    explicit DirectorScene(DirectorOptions options = {});

    // Runs one frame of 1/60 s.
    void Frame();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Reads the positions of copies made since the last call (those made by a
    // call from the test between frames).
    void Settle();

    std::vector<const Copy*> Of(Made kind) const;
    // The spawn point a copy stands on, or -1.
    int PointOf(const Copy& copy) const;

    engine::Engine& engine() { return arena.engine; }
    game::PlayerController& player() { return *arena.controller; }

    engine::Log::Capture log;  // keeps the director's lines off the test output
    playertest::PlayerScene arena;
    game::GameController* director = nullptr;
    engine::SoundSource* music = nullptr;
    engine::Button* muteButton = nullptr;
    // A deque, so that pointers from Of stay valid while more copies are made.
    std::deque<Copy> made;
    int frame = 0;

private:
    DirectorOptions options_;
};

}  // namespace directortest
