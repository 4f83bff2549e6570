// The spawn cycles of the four enemy kinds and the gun-box and duck drops,
// frame by frame at 60 frames per second of game time.
#include <gtest/gtest.h>

#include <set>

#include "director/DirectorScene.h"

using namespace directortest;

namespace {

constexpr int kFps = 60;

struct KindRule {
    const char* name;
    Made particle;
    Made enemy;
    int pauseFirst, pauseLast;  // whole seconds before the particle, both ends included
    int framesAfterEnemy;
    bool game::GameController::*flag;
};

const KindRule kKinds[] = {
    {"A", Made::ParticleA, Made::EnemyA, 0, 0, 4 * kFps, &game::GameController::createEnemieControl},
    {"B", Made::ParticleB, Made::EnemyB, 10, 20, 150, &game::GameController::createEnemieBControl},
    {"C", Made::ParticleC, Made::EnemyC, 15, 25, 150, &game::GameController::createEnemieCControl},
    {"D", Made::ParticleD, Made::EnemyD, 7, 13, 150, &game::GameController::createEnemieDControl},
};

struct DropRule {
    const char* name;
    Made what;
    int pauseFirst, pauseLast;
    bool game::GameController::*flag;
};

const DropRule kDrops[] = {
    {"gun box", Made::GunBox, 15, 20, &game::GameController::createControl},
    {"duck", Made::Duck, 5, 15, &game::GameController::duckControl},
};

TEST(SpawnCycles, TheFirstSpawnsOfARound) {
    DirectorScene s;
    s.Frames(30 * kFps);

    // Kind A shows its particle in the round's first frame, at spawn point 1
    // (the previous pick starts at 0), and its enemy there one second later.
    auto particlesA = s.Of(Made::ParticleA);
    auto enemiesA = s.Of(Made::EnemyA);
    ASSERT_FALSE(particlesA.empty());
    ASSERT_FALSE(enemiesA.empty());
    EXPECT_EQ(particlesA[0]->frame, 1);
    EXPECT_EQ(s.PointOf(*particlesA[0]), 1);
    EXPECT_EQ(enemiesA[0]->frame, 1 + kFps);
    EXPECT_EQ(s.PointOf(*enemiesA[0]), 1);
    // The next cycle starts the frame after the 4-second wait has ended.
    ASSERT_GE(particlesA.size(), 2u);
    EXPECT_EQ(particlesA[1]->frame, 1 + 5 * kFps + 1);

    for (const auto& k : kKinds) {
        if (k.pauseLast == 0) continue;
        SCOPED_TRACE(k.name);
        auto particles = s.Of(k.particle);
        auto enemies = s.Of(k.enemy);
        ASSERT_FALSE(particles.empty());
        ASSERT_FALSE(enemies.empty());
        int pauseFrames = particles[0]->frame - 1;
        EXPECT_EQ(pauseFrames % kFps, 0) << "a whole number of seconds";
        EXPECT_GE(pauseFrames / kFps, k.pauseFirst);
        EXPECT_LE(pauseFrames / kFps, k.pauseLast);
        EXPECT_EQ(s.PointOf(*particles[0]), 1);
        EXPECT_EQ(enemies[0]->frame, particles[0]->frame + kFps);
        EXPECT_EQ(s.PointOf(*enemies[0]), 1);
    }
    for (const auto& d : kDrops) {
        SCOPED_TRACE(d.name);
        auto drops = s.Of(d.what);
        ASSERT_FALSE(drops.empty());
        int pauseFrames = drops[0]->frame - 1;
        EXPECT_EQ(pauseFrames % kFps, 0);
        EXPECT_GE(pauseFrames / kFps, d.pauseFirst);
        EXPECT_LE(pauseFrames / kFps, d.pauseLast);
    }
}

TEST(SpawnCycles, WithTwoSpawnPointsEachKindAlternates) {
    DirectorScene s;
    s.Frames(90 * kFps);
    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.name);
        auto enemies = s.Of(k.enemy);
        ASSERT_GE(enemies.size(), 3u);
        for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(s.PointOf(*enemies[i]), i % 2 == 0 ? 1 : 0) << i;
    }
}

// Many minutes of play with three spawn points: every pause a whole number of
// seconds within its range (both ends met), every cycle in the table's order,
// no kind back at the point it used last, every drop at y 7 with a whole x
// from -13 to 13.
TEST(SpawnCycles, ManyCyclesFollowTheRules) {
    DirectorScene s({{{-8, 1, 0}, {0, 4, 0}, {8, 1, 0}}, 11});
    std::map<std::string, std::vector<int>> cycleStarts;
    auto flagOf = [&](bool game::GameController::*f) { return s.director->*f; };

    // Each cycle begins in the frame in which its flag turns false.
    std::vector<std::pair<std::string, bool game::GameController::*>> flags;
    for (const auto& k : kKinds) flags.push_back({k.name, k.flag});
    for (const auto& d : kDrops) flags.push_back({d.name, d.flag});
    std::vector<bool> last(flags.size(), true);

    constexpr int kFrames = 40 * 60 * kFps;  // forty minutes
    size_t seen = 0;
    for (int f = 1; f <= kFrames; ++f) {
        s.Frame();
        for (size_t i = 0; i < flags.size(); ++i) {
            bool now = flagOf(flags[i].second);
            if (last[i] && !now) cycleStarts[flags[i].first].push_back(f);
            last[i] = now;
        }
        // Enemies pile up in this arena; the old ones are not needed.
        for (; seen < s.made.size(); ++seen)
            if (s.made[seen].kind >= Made::EnemyA) s.engine().Remove(*s.made[seen].object);
    }

    for (const auto& k : kKinds) {
        SCOPED_TRACE(k.name);
        auto particles = s.Of(k.particle);
        auto enemies = s.Of(k.enemy);
        const auto& starts = cycleStarts[k.name];
        ASSERT_GT(starts.size(), 40u);
        std::set<int> seenPauses;
        int previousPoint = 0;
        for (size_t i = 0; i + 1 < starts.size() && i < enemies.size(); ++i) {
            int pauseFrames = particles[i]->frame - starts[i];
            ASSERT_EQ(pauseFrames % kFps, 0) << "cycle " << i;
            seenPauses.insert(pauseFrames / kFps);
            ASSERT_EQ(enemies[i]->frame, particles[i]->frame + kFps);
            ASSERT_EQ(starts[i + 1], enemies[i]->frame + k.framesAfterEnemy + 1) << "cycle " << i;
            int point = s.PointOf(*enemies[i]);
            ASSERT_EQ(point, s.PointOf(*particles[i]));
            ASSERT_NE(point, previousPoint) << "cycle " << i;
            previousPoint = point;
        }
        EXPECT_EQ(*seenPauses.begin(), k.pauseFirst);
        EXPECT_EQ(*seenPauses.rbegin(), k.pauseLast);
        EXPECT_EQ(int(seenPauses.size()), k.pauseLast - k.pauseFirst + 1);
    }
    for (const auto& d : kDrops) {
        SCOPED_TRACE(d.name);
        auto drops = s.Of(d.what);
        const auto& starts = cycleStarts[d.name];
        ASSERT_GT(drops.size(), 40u);
        std::set<int> seenPauses, xs;
        for (size_t i = 0; i < drops.size(); ++i) {
            int pauseFrames = drops[i]->frame - starts[i];
            ASSERT_EQ(pauseFrames % kFps, 0);
            seenPauses.insert(pauseFrames / kFps);
            if (i + 1 < starts.size()) {
                ASSERT_EQ(starts[i + 1], drops[i]->frame + 1);
            }
            auto p = *drops[i]->position;
            ASSERT_EQ(p.y, 7.0f);
            ASSERT_EQ(p.x, std::round(p.x));
            xs.insert(int(p.x));
        }
        EXPECT_EQ(*seenPauses.begin(), d.pauseFirst);
        EXPECT_EQ(*seenPauses.rbegin(), d.pauseLast);
        EXPECT_EQ(int(seenPauses.size()), d.pauseLast - d.pauseFirst + 1);
        EXPECT_EQ(*xs.begin(), -13);
        EXPECT_EQ(*xs.rbegin(), 13);
    }
}

TEST(SpawnCycles, WhileThePlayerIsDownRunningCyclesFinishButNoneStarts) {
    DirectorScene s;
    s.Frame();  // every cycle starts; B, C, D and the drops are in their pauses
    s.player().SetEnabled(false);
    s.Frames(40 * kFps);

    // What began before going down still appears: one of each.
    for (Made kind : {Made::EnemyA, Made::EnemyB, Made::EnemyC, Made::EnemyD, Made::GunBox, Made::Duck})
        EXPECT_EQ(s.Of(kind).size(), 1u) << int(kind);
    for (const auto& k : kKinds) EXPECT_TRUE(s.director->*k.flag) << k.name;

    // The revive: every idle kind starts a new cycle in that very frame.
    size_t particlesA = s.Of(Made::ParticleA).size();
    s.player().SetEnabled(true);
    s.Frame();
    for (const auto& k : kKinds) EXPECT_FALSE(s.director->*k.flag) << k.name;
    for (const auto& d : kDrops) EXPECT_FALSE(s.director->*d.flag) << d.name;
    ASSERT_EQ(s.Of(Made::ParticleA).size(), particlesA + 1);
    EXPECT_EQ(s.Of(Made::ParticleA).back()->frame, s.frame);
}

// Kind A's particle is shown half a second before kind D's. Each goes when
// its own second ends, although the holder of the particle created last
// shares one place between the kinds: none is left on screen.
TEST(SpawnCycles, OverlappingParticlesEachGoWhenTheirOwnSecondEnds) {
    const DirectorOptions kPoints{{{-8, 1, 0}, {0, 4, 0}, {8, 1, 0}}, 5};
    // First run: when does D's particle appear after its cycle starts?
    int particleDFrame = 0;
    {
        DirectorScene probe(kPoints);
        probe.player().SetEnabled(false);
        probe.Frame();
        probe.director->CreateEnemieD();
        while (probe.Of(Made::ParticleD).empty()) probe.Frame();
        particleDFrame = probe.Of(Made::ParticleD)[0]->frame;
    }
    // Same seed again, with kind A started half a second before that.
    DirectorScene s(kPoints);
    s.player().SetEnabled(false);
    s.Frame();
    s.director->CreateEnemieD();
    while (s.frame < particleDFrame - 30) s.Frame();
    s.director->CreateEnemie();
    s.Settle();
    while (s.frame < particleDFrame) s.Frame();
    auto particleA = s.Of(Made::ParticleA).at(0);
    auto particleD = s.Of(Made::ParticleD).at(0);
    EXPECT_EQ(particleD->frame, particleDFrame);

    s.Frames(30);  // A's second ends
    ASSERT_EQ(s.Of(Made::EnemyA).size(), 1u);
    EXPECT_EQ(s.Of(Made::EnemyA)[0]->position, particleA->position);
    EXPECT_FALSE(particleA->object) << "A's particle goes with A's second";
    EXPECT_TRUE(particleD->object) << "D's particle shows on for the rest of its second";
    EXPECT_EQ(s.director->cloneParticleObj.get(), particleD->object.get());

    s.Frames(29);
    EXPECT_TRUE(s.Of(Made::EnemyD).empty());
    EXPECT_TRUE(particleD->object);
    s.Frame();  // D's second ends
    ASSERT_EQ(s.Of(Made::EnemyD).size(), 1u);
    EXPECT_EQ(s.Of(Made::EnemyD)[0]->position, particleD->position);
    EXPECT_FALSE(particleD->object);
    s.Frames(10 * kFps);
    EXPECT_FALSE(particleA->object);
}

TEST(SpawnCycles, ADropStartedWhileAnotherWaitsMakesNothing) {
    struct Case {
        const char* name;
        engine::Routine (game::GameController::*routine)();
        bool game::GameController::*flag;
        Made what;
    };
    for (const Case& c :
         {Case{"gun box", &game::GameController::createGunBox, &game::GameController::createControl, Made::GunBox},
          Case{"duck", &game::GameController::duck, &game::GameController::duckControl, Made::Duck}}) {
        SCOPED_TRACE(c.name);
        DirectorScene s;
        s.player().SetEnabled(false);
        s.Frame();
        s.director->StartRoutine((s.director->*c.routine)());
        EXPECT_FALSE(s.director->*c.flag);
        s.director->StartRoutine((s.director->*c.routine)());
        EXPECT_FALSE(s.director->*c.flag) << "the second one ends at once and leaves the flag";
        s.Frames(25 * kFps);
        EXPECT_EQ(s.Of(c.what).size(), 1u);
        EXPECT_TRUE(s.director->*c.flag);
    }
}

TEST(SpawnCycles, HalfTimeScaleDoublesEveryWaitInRealTime) {
    struct Result {
        int enemyA, gunBox;
    };
    auto measure = [](float scale) {
        DirectorScene s;
        s.player().SetEnabled(false);  // its frame update would set the time scale
        s.engine().SetTimeScale(scale);
        s.Frame();
        int start = s.frame;
        s.director->CreateEnemie();
        s.director->StartRoutine(s.director->createGunBox());
        while (s.Of(Made::EnemyA).empty() || s.Of(Made::GunBox).empty()) s.Frame();
        return Result{s.Of(Made::EnemyA)[0]->frame - start, s.Of(Made::GunBox)[0]->frame - start};
    };
    Result full = measure(1.0f), half = measure(0.5f);
    EXPECT_EQ(full.enemyA, kFps);
    EXPECT_EQ(half.enemyA, 2 * kFps);
    EXPECT_EQ(half.gunBox, 2 * full.gunBox);
}

TEST(SpawnCycles, SceneFaultsSpawnNothingAndAreLoggedOnce) {
    struct Case {
        const char* name;
        std::vector<engine::Vec3> points;
        bool playerTagged;
        const char* line;
    };
    const Case cases[] = {
        {"no spawn points", {}, true, "GameController: no spawn points; nothing spawns."},
        {"no player",
         {{-8, 1, 0}, {8, 1, 0}},
         false,
         "GameController: no object tagged \"Player\" with a PlayerController; nothing spawns."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DirectorScene s({c.points, 7});
        if (!c.playerTagged) s.arena.player->SetTag("Untagged");
        engine::Log::Capture log;
        s.Frames(30 * kFps);
        EXPECT_TRUE(s.made.empty());
        EXPECT_EQ(log.Count(c.line), 1u);
        EXPECT_EQ(s.muteButton->image.name, "icon_muted") << "the mute button still follows the switch";
    }
}

TEST(SpawnCycles, WithOneSpawnPointEveryKindUsesIt) {
    DirectorScene s({{{3, 2, 0}}, 7});
    s.Frames(30 * kFps);
    ASSERT_GE(s.Of(Made::EnemyA).size(), 5u);
    for (const auto& c : s.made)
        if (c.kind < Made::GunBox) {
            EXPECT_EQ(s.PointOf(c), 0);
        }
}

}  // namespace
