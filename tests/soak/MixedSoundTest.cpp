// The sound of real fights, mixed as the speakers get it: the autopilot plays
// each arena at full volumes with the mixer as the audio output, a frame's
// worth of samples mixed after every frame. No stretch of samples may sit at
// full scale for longer than a millisecond (a clip the ear hears), however
// many effects pile up at a death or an explosion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/audio/ClipLibrary.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderUpdate.h"
#include "game/GameComponents.h"
#include "tools/Autopilot.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/WorldContract.h"

namespace {

constexpr int kRate = 44100;
constexpr double kFrame = 1.0 / 60.0;
constexpr size_t kSamplesPerFrame = kRate / 60;
constexpr double kSecondsPerArena = 120;

struct FullScale {
    size_t samples = 0;  // at full scale, all told
    size_t longest = 0;  // the longest run of them
    size_t run = 0;

    void Add(const std::vector<int16_t>& mixed) {
        for (int16_t s : mixed) {
            if (s >= 32767 || s <= -32767) {
                ++samples;
                longest = std::max(longest, ++run);
            } else {
                run = 0;
            }
        }
    }
};

}  // namespace

TEST(MixedSound, FightsNeverClipForLongerThanAMillisecond) {
    engine::Log::SetQuiet(true);
    world::ProgressStore::Reset();
    engine::ComponentRegistry registry;
    game::RegisterAllComponents(registry);
    world::SceneLibrary scenes(registry, world::FindAssetsDir());

    FullScale clipped;
    size_t mixedSamples = 0;
    for (int arena = world::contract::kFirstArena; arena <= world::contract::kLastArena; ++arena) {
        SCOPED_TRACE(arena);
        engine::Engine engine(uint64_t(arena) * 7919);
        scenes.InstallInto(engine);
        engine.AddFrameEndHook(engine::UpdateRenderState);
        auto mixer = std::make_unique<engine::Mixer>(engine::ClipLibrary::LoadFolder(world::FindAssetsDir() + "/sounds",
                                                                                     kRate),
                                                     kRate);
        engine::Mixer& mix = *mixer;
        engine.SetAudioOutput(std::move(mixer));
        tools::Autopilot pilot{uint64_t(arena)};
        engine.SetInputHook([&](engine::Engine& e) { pilot.Drive(e); });
        ASSERT_TRUE(engine.LoadSceneNow(world::contract::kMenuScene));
        engine.RunFrame(kFrame);
        ASSERT_TRUE(engine.LoadSceneNow(arena));

        std::vector<int16_t> out(kSamplesPerFrame);
        for (int frame = 0; frame < int(kSecondsPerArena * 60); ++frame) {
            engine.RunFrame(kFrame);
            mix.Mix(out.data(), out.size());
            clipped.Add(out);
            mixedSamples += out.size();
        }
    }
    std::printf("Mixed sound: %zu of %zu samples at full scale, the longest run %.2f ms\n", clipped.samples,
                mixedSamples, 1000.0 * double(clipped.longest) / kRate);
    EXPECT_LE(clipped.longest, size_t(kRate / 1000));
}
