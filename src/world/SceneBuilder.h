#pragma once
// Builds the objects of a description into an engine: every object first,
// then every component, then the field values (so that a field can refer to
// any object of the file, and to its components), and last the hiding of the
// objects that start hidden.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "world/LoadProblems.h"
#include "world/SceneDescription.h"

namespace world {

class SceneBuilder {
public:
    // The built object of every node, in node order. A value that a component
    // refuses is a problem naming the file and the object.
    static std::vector<engine::SceneObject*> Build(engine::Engine& engine, const SceneDescription& desc,
                                                   const engine::ComponentRegistry& registry, LoadProblems& problems);

    // One copy of a template's object, as a root of the running scene. The
    // template was test-built when it was read, so problems here are only
    // logged.
    static engine::SceneObject& BuildCopy(engine::Engine& engine, const SceneDescription& desc,
                                          const engine::ComponentRegistry& registry);
};

}  // namespace world
