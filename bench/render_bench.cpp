// Drawing one frame of a running arena into a 1280 x 720 software surface,
// the slowest renderer the game has: it should stay well inside a 16 ms
// frame. Also the per-frame animation and trail update that runs headless.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/RenderUpdate.h"
#include "game/GameComponents.h"
#include "targets/desktop/Screenshot.h"
#include "targets/sdl/SdlRenderer.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"

namespace {

// An arena a few seconds in: enemies have spawned and bullets fly.
struct RunningArena {
    engine::ComponentRegistry registry;
    engine::Engine engine{3};
    std::unique_ptr<world::SceneLibrary> scenes;
    bool ok = false;
    RunningArena() {
        engine::Log::SetQuiet(true);
        world::ProgressStore::Reset();
        game::RegisterAllComponents(registry);
        scenes = std::make_unique<world::SceneLibrary>(registry, world::FindAssetsDir());
        scenes->InstallInto(engine);
        engine.AddFrameEndHook(engine::UpdateRenderState);
        ok = engine.LoadSceneNow(0);
        engine.RunFrame(1.0 / 60);
        ok = ok && engine.LoadSceneNow(1);
        engine.RunFrames(600);
    }
};

void DrawArenaFrame(benchmark::State& state) {
    RunningArena arena;
    if (!arena.ok) {
        state.SkipWithError("arena 1 did not load");
        return;
    }
    engine::PictureLibrary pictures;
    pictures.LoadDirectory(world::FindAssetsDir() + "/pictures");
    targets::OffscreenTarget target(1280, 720);
    targets::SdlRenderer renderer(target.renderer(), pictures);
    for (auto _ : state) {
        renderer.Draw(arena.engine);
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = double(arena.engine.ObjectCount());
    state.counters["sprites"] = renderer.drawnSprites();
}
BENCHMARK(DrawArenaFrame)->Unit(benchmark::kMillisecond);

void UpdateAnimationsAndTrails(benchmark::State& state) {
    RunningArena arena;
    if (!arena.ok) {
        state.SkipWithError("arena 1 did not load");
        return;
    }
    for (auto _ : state) engine::UpdateRenderState(arena.engine);
}
BENCHMARK(UpdateAnimationsAndTrails)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
