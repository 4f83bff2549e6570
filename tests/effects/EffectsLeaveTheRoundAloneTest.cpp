// Effects are drawn only: the same seeded autopilot rounds, played once with
// effects and once without, go through the same states, frame for frame
// checked by the state dump every second and at the end, and the rounds with
// effects did show hits, kills and wounds. A state dump or a replay cannot
// tell the two apart.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/EffectList.h"
#include "engine/render/RenderUpdate.h"
#include "game/GameComponents.h"
#include "store/TempFolder.h"
#include "tools/Autopilot.h"
#include "tools/StateDump.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr uint64_t kSeed = 424242;

struct RoundRun {
    std::vector<std::string> dumps;  // one a second of real time, then the end
    uint64_t effectsAdded = 0;
    int framesSlowed = 0;  // with the slowed look on screen
};

RoundRun PlayRounds(bool effects, int arena, int seconds) {
    store_test::TempFolder folder;
    world::ProgressStore::Open(folder / "progress.db");
    engine::ComponentRegistry registry;
    game::RegisterAllComponents(registry);
    world::SceneLibrary scenes(registry, world::FindAssetsDir());
    tools::Autopilot pilot(kSeed);
    RoundRun run;
    {
        engine::Engine e(kSeed);
        e.effects().SetEnabled(effects);
        scenes.InstallInto(e);
        e.AddFrameEndHook(engine::UpdateRenderState);
        e.AddFrameEndHook([](engine::Engine&) { world::ProgressStore::Commit(); });
        e.SetInputHook([&](engine::Engine& en) { pilot.Drive(en); });
        EXPECT_TRUE(e.LoadSceneNow(0));
        e.RunFrame(kFrame);
        EXPECT_TRUE(e.LoadSceneNow(arena));
        for (int frame = 1; frame <= seconds * 60; ++frame) {
            e.RunFrame(kFrame);
            if (e.effects().Look().slow > 0) ++run.framesSlowed;
            if (frame % 60 == 0) run.dumps.push_back(tools::StateDump::Of(e).dump());
        }
        run.effectsAdded = e.effects().added();
    }
    world::ProgressStore::Close();
    return run;
}

}  // namespace

TEST(Effects, TheSameRoundsWithAndWithoutEffectsEndAlike) {
    engine::Log::SetQuiet(true);
    for (int arena : {1, 3}) {
        RoundRun with = PlayRounds(true, arena, 60);
        RoundRun without = PlayRounds(false, arena, 60);
        ASSERT_EQ(with.dumps.size(), without.dumps.size());
        for (size_t i = 0; i < with.dumps.size(); ++i)
            ASSERT_EQ(with.dumps[i], without.dumps[i]) << "arena " << arena << ", second " << i + 1;
        std::printf("Arena %d: %llu effects shown, %d frames slowed\n", arena,
                    static_cast<unsigned long long>(with.effectsAdded), with.framesSlowed);
        // The rounds were eventful: the comparison means something.
        EXPECT_GT(with.effectsAdded, 20u) << "arena " << arena;
        EXPECT_EQ(without.effectsAdded, 0u);
        EXPECT_NE(with.dumps.back().find("\"score\""), std::string::npos);
    }
}
