// A long run of the autopilot over the three arenas in turn, each entered
// from the menu, restarting after each death or going back through the menu,
// with the progress store on a real file. Nothing may pile up: the menu holds
// the same objects and routines at every visit, the arenas stay under a fixed
// count, and after every arena has been played once neither the heap nor the
// resident memory keeps rising. Sanitizer builds add their own checks.
//
// Two minutes of game time by default; SLOWMO_SOAK_MINUTES=60 for the long run.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/render/RenderUpdate.h"
#include "game/GameComponents.h"
#include "store/TempFolder.h"
#include "tools/Autopilot.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/WorldContract.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of live heap bytes (its allocator replaces malloc's).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// It also holds freed memory back (up to 256 MiB) before reusing it, so the
// resident size rises for a long while with nothing leaking: there the live
// heap bytes have to speak for it.
constexpr bool kResidentSpeaks = false;
#else
constexpr bool kResidentSpeaks = true;
#endif

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr uint64_t kSeed = 20261222;
// Game seconds in one arena before the next is entered from the menu.
constexpr double kSegmentSeconds = 20;
// Far above what a busy arena holds (a few hundred objects).
constexpr size_t kObjectCap = 3000;
constexpr size_t kRoutineCap = 1000;
constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kHeapMargin = 2 * kMiB;
constexpr size_t kResidentMargin = 16 * kMiB;

double SoakMinutes() {
    const char* v = std::getenv("SLOWMO_SOAK_MINUTES");
    double minutes = v && *v ? std::atof(v) : 2.0;
    return minutes > 0 ? minutes : 2.0;
}

size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks in use, and large ones mapped apart
#endif
}

struct MenuVisit {
    int segment;
    size_t objects;
    size_t routines;
    size_t heap;
    size_t resident;
};

class Soak {
public:
    Soak() {
        engine::Log::SetQuiet(true);
        world::ProgressStore::Open(folder_ / "progress.db");
        game::RegisterAllComponents(registry_);
        scenes_ = std::make_unique<world::SceneLibrary>(registry_, world::FindAssetsDir());
        engine_ = std::make_unique<engine::Engine>(kSeed);
        scenes_->InstallInto(*engine_);
        engine_->AddFrameEndHook(engine::UpdateRenderState);
        engine_->AddFrameEndHook([](engine::Engine&) { world::ProgressStore::Commit(); });
        engine_->SetInputHook([this](engine::Engine& e) {
            if (piloting) pilot_.Drive(e);
        });
    }
    ~Soak() {
        engine_.reset();
        world::ProgressStore::Close();
    }

    engine::Engine& engine() { return *engine_; }
    tools::Autopilot& pilot() { return pilot_; }

    // Loads a scene the way a button does: at the end of a frame. A load the
    // game asked for in that same frame (a restart on its way) comes later
    // and wins, so ask again.
    void Enter(int scene) {
        for (int attempt = 0; attempt < 5 && !(attempt > 0 && engine_->ActiveSceneIndex() == scene); ++attempt) {
            engine_->LoadScene(scene);
            engine_->RunFrame(kFrame);
        }
    }

    // Frames until `seconds` of game time have passed; slow motion stretches
    // them, a stopped clock is cut off.
    void Play(double seconds) {
        double end = engine_->Time() + seconds;
        for (uint64_t n = 0; engine_->Time() < end && n < uint64_t(seconds * 600); ++n) {
            engine_->RunFrame(kFrame);
            mostObjects = std::max(mostObjects, engine_->ObjectCount());
            mostRoutines = std::max(mostRoutines, engine_->routines().RunningCount());
            arenasSeen.insert(engine_->ActiveSceneIndex());
        }
    }

    // Off while the soak itself looks at the menu.
    bool piloting = true;
    size_t mostObjects = 0;
    size_t mostRoutines = 0;
    std::set<int> arenasSeen;

private:
    store_test::TempFolder folder_;
    engine::ComponentRegistry registry_;
    std::unique_ptr<world::SceneLibrary> scenes_;
    std::unique_ptr<engine::Engine> engine_;
    tools::Autopilot pilot_{kSeed};
};

TEST(Soak, AutopilotPlaysTheArenasWithoutAnythingPilingUp) {
    const double minutes = SoakMinutes();
    const int segments = std::max(3, int(minutes * 60 / kSegmentSeconds + 0.5));
    std::printf("Soak: %d segments of %.0f s of game time, seed %llu\n", segments, kSegmentSeconds,
                static_cast<unsigned long long>(kSeed));

    Soak soak;
    ASSERT_TRUE(soak.engine().LoadSceneNow(world::contract::kMenuScene));
    std::vector<MenuVisit> visits;
    auto visitMenu = [&](int i) {
        soak.piloting = false;
        soak.Enter(world::contract::kMenuScene);
        soak.engine().RunFrame(kFrame);  // the menu's start-up
        ASSERT_EQ(soak.engine().ActiveSceneIndex(), world::contract::kMenuScene) << "segment " << i;
        visits.push_back(
            {i, soak.engine().ObjectCount(), soak.engine().routines().RunningCount(), HeapBytes(), ResidentBytes()});
        soak.piloting = true;
    };
    for (int i = 0; i < segments; ++i) {
        ASSERT_NO_FATAL_FAILURE(visitMenu(i));
        // Half of the segments go back to the menu after a round, and play on
        // in whichever arena it picks.
        soak.pilot().preferMenuAfterRound = i % 2 == 1;
        int arena = world::contract::kFirstArena + i % 3;
        soak.Enter(arena);
        ASSERT_EQ(soak.engine().ActiveSceneIndex(), arena) << "segment " << i;
        soak.Play(kSegmentSeconds);
    }
    ASSERT_NO_FATAL_FAILURE(visitMenu(segments));

    const MenuVisit& first = visits.front();
    // Every arena has been played once by the fourth visit: what is allocated
    // by then is the working set.
    const MenuVisit& warm = visits[std::min<size_t>(3, visits.size() - 1)];
    const MenuVisit& last = visits.back();
    std::printf("Soak: menu objects %zu, routines %zu; arena peaks %zu objects, %zu routines\n", first.objects,
                first.routines, soak.mostObjects, soak.mostRoutines);
    std::printf("Soak: heap %.1f MiB warm, %.1f MiB last; resident %.1f MiB warm, %.1f MiB last\n",
                double(warm.heap) / kMiB, double(last.heap) / kMiB, double(warm.resident) / kMiB,
                double(last.resident) / kMiB);

    for (const MenuVisit& v : visits) {
        EXPECT_EQ(v.objects, first.objects) << "menu visit " << v.segment;
        EXPECT_EQ(v.routines, first.routines) << "menu visit " << v.segment;
    }
    EXPECT_LE(soak.mostObjects, kObjectCap);
    EXPECT_LE(soak.mostRoutines, kRoutineCap);
    for (size_t i = 3; i < visits.size(); ++i) {
        EXPECT_LE(visits[i].heap, warm.heap + kHeapMargin) << "menu visit " << i;
        if (kResidentSpeaks) {
            EXPECT_LE(visits[i].resident, warm.resident + kResidentMargin) << "menu visit " << i;
        }
    }
    for (int arena = world::contract::kFirstArena; arena <= world::contract::kLastArena; ++arena)
        EXPECT_TRUE(soak.arenasSeen.count(arena)) << "arena " << arena;
    // A short run may see no round end; the long one sees many.
    auto pressed = [&](const std::string& name) {
        return std::count_if(soak.pilot().pressed().begin(), soak.pilot().pressed().end(),
                             [&](const std::string& path) { return path.ends_with(name); });
    };
    std::printf("Soak: %lld rounds restarted, %lld left for the menu, %zu buttons pressed\n",
                static_cast<long long>(pressed("Restart")), static_cast<long long>(pressed("MainMenu")),
                soak.pilot().pressed().size());
}

}  // namespace
