#pragma once
// Where recordings go: "replay-<UTC date>-<time>-<milliseconds>.jsonl" in the
// replay folder, so that their names sort as they were made.
#include <cstddef>
#include <filesystem>
#include <string>

namespace tools {

class ReplayFolder {
public:
    // A name for a new recording in `folder` that no file has yet.
    static std::filesystem::path NewRecordingPath(const std::filesystem::path& folder);
    // Deletes all but the newest `keep` recordings; other files stay.
    // Returns why when something could not be deleted, else an empty text.
    static std::string KeepNewest(const std::filesystem::path& folder, size_t keep);
    static bool IsRecordingName(const std::string& fileName);
};

}  // namespace tools
