// The progress store is read several times a frame by the player and by every
// live bullet: its reads should cost about what a plain hash map lookup does.
// Commits happen once a frame and must stay small beside a 16 ms frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "tools/Replay.h"
#include "tools/ReplayRecorder.h"
#include "world/ProgressStore.h"

namespace {

using world::ProgressStore;

// Thirty keys of the game's own shape.
std::vector<std::string> GameKeys() {
    std::vector<std::string> keys = {"Coin",      "HighScore", "DeathCount", "WeaponID", "WeaponCount",
                                     "SkinCount", "SkinID",    "doubleJump", "regen",    "shop",
                                     "music",     "NewPlayer", "Debuging"};
    for (int i = 0; i < 8; ++i) keys.push_back("Weapon" + std::to_string(i));
    for (int i = 0; keys.size() < 30; ++i) keys.push_back("Skin" + std::to_string(i));
    return keys;
}

class BenchFolder {
public:
    BenchFolder() {
        char pattern[] = "/tmp/slowmo-store-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        path_ = pattern;
    }
    ~BenchFolder() {
        ProgressStore::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File() const { return path_ + "/progress.db"; }

private:
    std::string path_;
};

void BM_StoreReadInt(benchmark::State& state) {
    BenchFolder folder;
    ProgressStore::Open(folder.File());
    std::vector<std::string> keys = GameKeys();
    for (size_t i = 0; i < keys.size(); ++i) ProgressStore::WriteInt(keys[i], int32_t(i));
    ProgressStore::Commit();
    std::vector<std::string_view> views(keys.begin(), keys.end());
    for (auto _ : state) {
        for (std::string_view key : views) benchmark::DoNotOptimize(ProgressStore::ReadInt(key));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * views.size()));
}
BENCHMARK(BM_StoreReadInt);

void BM_UnorderedMapLookup(benchmark::State& state) {
    std::vector<std::string> keys = GameKeys();
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], int(i));
    for (auto _ : state) {
        for (const std::string& key : keys) {
            auto found = map.find(key);
            benchmark::DoNotOptimize(found == map.end() ? 0 : found->second);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations() * keys.size()));
}
BENCHMARK(BM_UnorderedMapLookup);

// What the end of a round writes: a few keys in one transaction.
void BM_StoreCommitSmallBatch(benchmark::State& state) {
    BenchFolder folder;
    ProgressStore::Open(folder.File());
    int32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        ProgressStore::WriteInt("Coin", frame);
        ProgressStore::WriteInt("HighScore", frame);
        ProgressStore::WriteInt("DeathCount", frame % 5);
        ProgressStore::WriteInt("WeaponID", frame % 8);
        ProgressStore::Commit();
    }
}
BENCHMARK(BM_StoreCommitSmallBatch)->Unit(benchmark::kMicrosecond);

// Most frames write nothing, or only values the file already holds.
void BM_StoreCommitUnchanged(benchmark::State& state) {
    BenchFolder folder;
    ProgressStore::Open(folder.File());
    ProgressStore::WriteInt("WeaponID", 0);
    ProgressStore::Commit();
    for (auto _ : state) {
        ProgressStore::WriteInt("WeaponID", 0);
        ProgressStore::Commit();
    }
}
BENCHMARK(BM_StoreCommitUnchanged);

// A player's store grown to a million keys: the run starts by checking and
// loading it, taking the recorder's copy of it and writing that copy as the
// recording's first line. The file is made once, outside the timing. After a
// crash its -wal still holds the last transactions, and the open gives it the
// whole integrity check.
void BM_StartWithAMillionKeys(benchmark::State& state) {
    namespace fs = std::filesystem;
    BenchFolder folder;
    const int keys = int(state.range(0));
    const bool crashed = state.range(1) != 0;
    const std::string path = folder.File(), kept = path + "-as-left";
    ProgressStore::Open(path);
    for (int i = 0; i < keys; ++i) ProgressStore::WriteInt("Key" + std::to_string(i), i);
    ProgressStore::Commit();
    // As a killed run leaves it: the file and its -wal, copied while open.
    std::error_code ignored;
    fs::copy_file(path, kept, ignored);
    fs::copy_file(path + "-wal", kept + "-wal", ignored);
    ProgressStore::Close();
    ProgressStore::Reset();
    const std::string replays = path + "-replays";
    for (auto _ : state) {
        state.PauseTiming();
        if (crashed) {
            fs::copy_file(kept, path, fs::copy_options::overwrite_existing, ignored);
            fs::copy_file(kept + "-wal", path + "-wal", fs::copy_options::overwrite_existing, ignored);
            fs::remove(path + "-shm", ignored);
        }
        state.ResumeTiming();
        ProgressStore::Open(path);
        tools::Replay::Header header{"bench", 1, 0, ProgressStore::Snapshot()};
        {
            tools::ReplayRecorder recorder(replays, std::move(header));
            engine::Engine engine(1);
            recorder.CaptureInput(engine);
            recorder.EndFrame(engine);
            recorder.Finish();
            state.PauseTiming();
        }
        if (ProgressStore::ReadInt("Key" + std::to_string(keys - 1)) != keys - 1) state.SkipWithError("keys lost");
        ProgressStore::Reset();
        fs::remove_all(replays, ignored);
        state.ResumeTiming();
    }
    state.counters["keys"] = keys;
}
BENCHMARK(BM_StartWithAMillionKeys)
    ->ArgNames({"keys", "crashed"})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
