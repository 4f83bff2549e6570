// Any bytes found as the progress database: the store opens them (using them,
// or setting them aside and starting empty, or working in memory), reads and
// writes a key, commits and closes, without crashing and without leaving the
// file half-written.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "world/ProgressStore.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        engine::Log::SetQuiet(true);
        // TMPDIR on a memory file system (/dev/shm) spares the disk the
        // database's syncs, which otherwise set the pace.
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/slowmo-fuzz-store-XXXXXX";
        if (!mkdtemp(pattern.data())) abort();
        return fs::path(pattern);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& folder = Folder();
    const std::string path = (folder / "progress.db").string();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    using world::ProgressStore;
    if (ProgressStore::Open(path)) {
        int32_t coins = ProgressStore::ReadInt("Coin");
        ProgressStore::ReadText("PlayerName");
        ProgressStore::Snapshot();
        ProgressStore::WriteInt("Coin", coins == INT32_MAX ? 0 : coins + 1);
        ProgressStore::WriteText("PlayerName", "fuzz");
        ProgressStore::Commit();
    }
    ProgressStore::Close();
    ProgressStore::Reset();
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove(entry.path(), ignored);
    return 0;
}
