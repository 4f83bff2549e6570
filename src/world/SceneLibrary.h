#pragma once
// The scenes by build index, read from the scene files under assets/scenes
// and checked against the world contract as they are built.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace world {

class PictureCatalog;
class SceneDescription;
class TemplateLibrary;

class SceneLibrary {
public:
    // The registry must outlive the library and every object it builds.
    SceneLibrary(const engine::ComponentRegistry& registry, std::string assetsDir);
    ~SceneLibrary();
    SceneLibrary(const SceneLibrary&) = delete;
    SceneLibrary& operator=(const SceneLibrary&) = delete;

    // Builds scene `index` into the engine. On failure nothing of the scene is
    // left in the engine and `errors` holds every problem, each naming the
    // file and the object path; without `errors` they go to the log.
    bool Build(engine::Engine& engine, int index, std::vector<std::string>* errors = nullptr);
    // Installs Build as the engine's scene builder; failures go to the log.
    void InstallInto(engine::Engine& engine);
    const std::string& assetsDir() const { return assetsDir_; }
    static constexpr size_t kScenes = 4;
    static int SceneCount();
    // The scene file of a build index, relative to the assets folder.
    static std::string SceneFile(int index);

private:
    const engine::ComponentRegistry& registry_;
    std::string assetsDir_;
    std::unique_ptr<PictureCatalog> pictures_;
    std::unique_ptr<TemplateLibrary> templates_;
    // Each scene as read and checked at its first load, with the tuning
    // table it was checked under: the files are read once in the library's
    // life, and a restart builds without reading, parsing and checking them
    // again.
    struct Checked {
        std::unique_ptr<SceneDescription> scene;
        std::string tuning;  // the table's hash
    };
    std::array<Checked, kScenes> checked_;
};

// The assets folder: $SLOWMO_ASSETS, else next to the installed binary, else
// the source tree's.
std::string FindAssetsDir();

}  // namespace world
