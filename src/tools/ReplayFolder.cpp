/*
 * Names recordings by UTC start time and prunes old ones. NewRecordingPath and KeepNewest share no
 * state but the name format: fixed-width, zero-padded fields make plain text order the order of
 * time, which KeepNewest relies on instead of file dates.
 */
#include "tools/ReplayFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

namespace tools {

namespace {

constexpr std::string_view kPrefix = "replay-";
constexpr std::string_view kSuffix = ".jsonl";

// Splits the count into whole seconds and a six-digit rest: 1'000'042 gives
// "replay-19700101-000001-000042.jsonl".
std::string NameAt(int64_t microseconds) {
    std::time_t seconds = std::time_t(microseconds / 1'000'000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    char name[64];
    std::snprintf(name, sizeof name, "replay-%s-%06d.jsonl", stamp, int(microseconds % 1'000'000));
    return name;
}

}  // namespace

// The part between prefix and suffix must not be empty but is not checked further, so
// "replay-x.jsonl" counts as a recording and KeepNewest may delete it.
bool ReplayFolder::IsRecordingName(const std::string& fileName) {
    return fileName.size() > kPrefix.size() + kSuffix.size() && fileName.starts_with(kPrefix) &&
           fileName.ends_with(kSuffix);
}

std::filesystem::path ReplayFolder::NewRecordingPath(const std::filesystem::path& folder) {
    using namespace std::chrono;
    int64_t now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Two runs in the same microsecond: the later takes the next one, so the
    // names still sort as the runs started.
    for (std::error_code ec;; ++now) {
        std::filesystem::path path = folder / NameAt(now);
        // The path is only found free, not reserved; the recorder opens it with O_EXCL, so a file
        // made in between fails that open.
        if (!std::filesystem::exists(path, ec)) return path;
    }
}

std::string ReplayFolder::KeepNewest(const std::filesystem::path& folder, size_t keep) {
    std::error_code ec;
    std::vector<std::filesystem::path> recordings;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && IsRecordingName(it->path().filename().string()))
            recordings.push_back(it->path());
    }
    if (ec) return "the replay folder '" + folder.string() + "' cannot be listed: " + ec.message();
    if (recordings.size() <= keep) return {};
    std::sort(recordings.begin(), recordings.end());
    // Oldest first: with 5 recordings and `keep` 3, i takes 0 and 1.
    for (size_t i = 0; i + keep < recordings.size(); ++i) {
        // A file already gone returns false with `ec` clear and is passed over; a real error ends
        // the pruning there.
        if (!std::filesystem::remove(recordings[i], ec) && ec)
            return "the old recording '" + recordings[i].string() + "' cannot be deleted: " + ec.message();
    }
    return {};
}

}  // namespace tools
