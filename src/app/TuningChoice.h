#pragma once
// The tuning table a run plays with: the default table of the assets folder
// with the designer's file of --tuning on top.
#include <string>

namespace app {

// Reads and installs it; prints every problem and returns false when it
// cannot be used.
bool InstallTuning(const std::string& overlay);

// --simulation-id: {"version":...,"simulation":N,"tuning":"HEX"} on one
// line; the exit code.
int PrintSimulationId(const std::string& overlay);

}  // namespace app
