#pragma once
// The scenes by build index, read from the scene files under assets/scenes
// and checked against the world contract as they are built.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"

namespace core {

class SceneLibrary {
public:
    SceneLibrary(const engine::ComponentRegistry& registry, std::string assetsDir);
    // Builds scene `index` into the engine. On failure nothing of the scene is
    // left in the engine and `errors` holds every problem, each naming the
    // file and the object path.
    bool Build(engine::Engine& engine, int index, std::vector<std::string>* errors = nullptr);
    // Installs Build as the engine's scene builder; failures go to the log.
    void InstallInto(engine::Engine& engine);
    const std::string& assetsDir() const { return assetsDir_; }
    static int SceneCount();

private:
    const engine::ComponentRegistry& registry_;
    std::string assetsDir_;
};

// The assets folder: $SLOWMO_ASSETS, else next to the installed binary, else
// the source tree's.
std::string FindAssetsDir();

}  // namespace core
