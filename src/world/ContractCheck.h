#pragma once
// Checks a scene against what the game's code takes from it: the tags it
// looks up, the components, children, sound sources, lists and templates it
// reaches for, and the button bindings its screens need. The check names
// component kinds through the registry, so a kind that is not registered is
// itself reported.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "world/SceneDescription.h"
#include "world/TemplateLibrary.h"

namespace world {

class ContractCheck {
public:
    ContractCheck(const engine::ComponentRegistry& registry, const TemplateLibrary& templates);

    // Every shortfall of scene `index`. `built` is a test build of the scene
    // (one object per node): button bindings, animation states and label
    // texts are read from the built components.
    std::vector<std::string> Check(const SceneDescription& scene, int index,
                                   const std::vector<engine::SceneObject*>& built) const;

private:
    const engine::ComponentRegistry& registry_;
    const TemplateLibrary& templates_;
};

}  // namespace world
