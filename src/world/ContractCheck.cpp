/*
 * Chooses the rules for a scene by its index and returns the problems they found. Each call has
 * its own ContractRun, so nothing carries over between scenes; an index outside the menu and
 * arenas gives an empty list.
 */
#include "world/ContractCheck.h"

#include "world/ContractRun.h"
#include "world/WorldContract.h"

namespace world {

ContractCheck::ContractCheck(const engine::ComponentRegistry& registry, const TemplateLibrary& templates)
    : registry_(registry), templates_(templates) {}

std::vector<std::string> ContractCheck::Check(const SceneDescription& scene, int index,
                                              const std::vector<engine::SceneObject*>& built) const {
    ContractRun run(registry_, templates_, scene, built);
    if (index == contract::kMenuScene)
        run.CheckMenu();
    else if (index >= contract::kFirstArena && index <= contract::kLastArena)
        run.CheckArena();
    return run.TakeProblems();
}

}  // namespace world
