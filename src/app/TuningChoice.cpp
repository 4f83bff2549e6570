/*
 * Builds the run's tuning table from the default file and an overlay and makes it the current one.
 * When the load yields no table nothing is installed, so the one in force stays as it was.
 */
#include "app/TuningChoice.h"

#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "world/LoadProblems.h"
#include "world/SimulationVersion.h"
#include "world/Tuning.h"
#include "world/TuningFile.h"

namespace app {

bool InstallTuning(const std::string& overlay) {
    world::LoadProblems problems;
    std::optional<world::Tuning> tuning = world::LoadTuning(world::DefaultTuningFile(), overlay, problems);
    if (!tuning) {
        std::fprintf(stderr, "The tuning table cannot be used (%zu %s):\n", problems.size(),
                     problems.size() == 1 ? "problem" : "problems");
        for (const auto& line : problems.lines()) std::fprintf(stderr, "  %s\n", line.c_str());
        return false;
    }
    world::Tuning::Install(std::move(*tuning));
    return true;
}

// Installs the table first, so that the printed hash is that of the table with the overlay. The
// simulation number and this hash are what App::LoadReplay holds a recording against.
int PrintSimulationId(const std::string& overlay) {
    if (!InstallTuning(overlay)) return 1;
    nlohmann::ordered_json id;
    id["version"] = SLOWMO_VERSION;
    id["simulation"] = world::kSimulationVersion;
    id["tuning"] = world::Tuning::Current().hash;
    std::printf("%s\n", id.dump().c_str());
    return 0;
}

}  // namespace app
