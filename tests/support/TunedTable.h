#pragma once
// The default tuning table with a designer's changes on top, installed for
// the test that asks for it (the test main puts the default back).
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "world/Tuning.h"
#include "world/TuningFile.h"

namespace testsupport {

inline std::string DefaultTuningText() {
    std::ifstream in(world::DefaultTuningFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The table, or nothing with every problem in `problems`.
inline std::optional<world::Tuning> TunedTable(const std::string& overlay, world::LoadProblems& problems) {
    return world::TuningFromTexts(DefaultTuningText(), "tuning.json", overlay, "changes.json", problems);
}

inline void InstallTuning(const std::string& overlay) {
    world::LoadProblems problems;
    std::optional<world::Tuning> table = TunedTable(overlay, problems);
    ASSERT_TRUE(table) << (problems.empty() ? std::string() : problems.lines().front());
    world::Tuning::Install(*table);
}

}  // namespace testsupport
