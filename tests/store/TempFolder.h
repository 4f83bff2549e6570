#pragma once
// A fresh folder under /tmp for one test, removed with everything in it, and
// an empty in-memory store before and after.
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempFolder.h"
#include "world/ProgressStore.h"

namespace store_test {

class TempFolder : public testsupport::TempFolder {
public:
    TempFolder() : testsupport::TempFolder("slowmo-store") { world::ProgressStore::Reset(); }
    ~TempFolder() { world::ProgressStore::Reset(); }
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace store_test
