// Any bytes as a designer's tuning file: read with its lines, merged onto the
// shipped table and checked, and either taken or turned down with every
// problem named.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "world/TuningFile.h"

namespace {

const std::string& ShippedTable() {
    static const std::string text = [] {
        std::ifstream in(world::DefaultTuningFile());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string overlay(reinterpret_cast<const char*>(data), size);
    world::LoadProblems problems;
    auto tuning = world::TuningFromTexts(ShippedTable(), "tuning.json", overlay, "changes.json", problems);
    // A table taken has no problems and a refused one names at least one.
    if (bool(tuning) == !problems.empty()) __builtin_trap();
    return 0;
}
