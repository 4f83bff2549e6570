#pragma once
// A fresh folder under /tmp for one test, removed with everything in it, and
// an empty in-memory store before and after.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ProgressStore.h"

namespace store_test {

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/slowmo-store-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "";
        core::ProgressStore::Reset();
    }
    ~TempFolder() {
        core::ProgressStore::Reset();
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace store_test
