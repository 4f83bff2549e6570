#include "world/SceneLibrary.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "world/ContractCheck.h"
#include "world/JsonFile.h"
#include "world/LoadProblems.h"
#include "world/PictureCatalog.h"
#include "world/SceneBuilder.h"
#include "world/SceneDescription.h"
#include "world/SceneParser.h"
#include "world/TemplateLibrary.h"
#include "world/Tuning.h"
#include "world/WorldContract.h"
#include "world/WorldSetup.h"

namespace world {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSceneFiles[] = {"menu.json", "arena1.json", "arena2.json", "arena3.json"};
static_assert(std::size(kSceneFiles) == contract::kLastArena + 1);
static_assert(std::size(kSceneFiles) == SceneLibrary::kScenes);

// A component that judged the same values differently the second time: the
// half-built scene is hidden and goes at the frame's end.
void HideHalfBuilt(engine::Engine& engine, const std::vector<engine::SceneObject*>& built) {
    for (auto* o : built)
        if (!o->parent()) {
            o->SetActive(false);
            engine.Remove(*o);
        }
}

}  // namespace

SceneLibrary::SceneLibrary(const engine::ComponentRegistry& registry, std::string assetsDir)
    : registry_(registry),
      assetsDir_(std::move(assetsDir)),
      pictures_(std::make_unique<PictureCatalog>(fs::path(assetsDir_) / "pictures")),
      templates_(std::make_unique<TemplateLibrary>(registry_, fs::path(assetsDir_) / "templates", *pictures_)) {}

SceneLibrary::~SceneLibrary() = default;

int SceneLibrary::SceneCount() {
    return int(std::size(kSceneFiles));
}

std::string SceneLibrary::SceneFile(int index) {
    return index >= 0 && index < SceneCount() ? std::string("scenes/") + kSceneFiles[index] : std::string();
}

bool SceneLibrary::Build(engine::Engine& engine, int index, std::vector<std::string>* errors) {
    ApplyWorldSetup(engine);
    LoadProblems problems;
    if (index < 0 || index >= SceneCount()) {
        problems.Add("no scene has build index " + std::to_string(index) + " (scenes are 0 to " +
                     std::to_string(SceneCount() - 1) + ")");
    } else if (const Checked& checked = checked_[size_t(index)];
               checked.scene && checked.tuning == Tuning::Current().hash) {
        // Read and checked at an earlier load (a round's restart) under the
        // same tuning table, which the check reads: built again as it is.
        auto built = SceneBuilder::Build(engine, *checked.scene, registry_, problems);
        if (problems.empty()) return true;
        HideHalfBuilt(engine, built);
    } else {
        fs::path path = fs::path(assetsDir_) / SceneFile(index);
        SceneDescription desc;
        desc.file = ShownPath(path);
        bool readable = false;
        if (auto json = ReadJsonFile(path, desc.file, problems)) {
            SceneParser parser(registry_, *templates_, *pictures_, problems);
            parser.ReadScene(*json, index, desc);
            readable = true;
        }
        // A test build in an engine of its own lets the components judge the
        // values only they can (also when the file has other faults, so that
        // every fault is reported at once), and shows what the contract check
        // reads from built components, without leaving anything in the real
        // engine. The contract is checked once the files themselves are
        // sound, so that a fault is not reported twice over.
        if (readable) {
            engine::Engine scratch;
            auto built = SceneBuilder::Build(scratch, desc, registry_, problems);
            if (problems.empty())
                for (auto& line : ContractCheck(registry_, *templates_).Check(desc, index, built)) problems.Add(line);
        }
        if (problems.empty()) {
            auto built = SceneBuilder::Build(engine, desc, registry_, problems);
            if (problems.empty()) {
                checked_[size_t(index)] = {std::make_unique<SceneDescription>(std::move(desc)), Tuning::Current().hash};
                return true;
            }
            HideHalfBuilt(engine, built);
        }
    }

    if (errors) {
        errors->insert(errors->end(), problems.lines().begin(), problems.lines().end());
    } else {
        for (auto& line : problems.lines()) engine::Log::Write(line);
        engine::Log::Write("Scene " + std::to_string(index) + " was not built: " + std::to_string(problems.size()) +
                           (problems.size() == 1 ? " problem." : " problems."));
    }
    return false;
}

void SceneLibrary::InstallInto(engine::Engine& engine) {
    engine.SetSceneBuilder([this](engine::Engine& e, int index) { return Build(e, index); });
}

std::string FindAssetsDir() {
    if (const char* fromEnvironment = std::getenv("SLOWMO_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = (exe.parent_path() / ".." / "share" / "slowmo-arena" / "assets").lexically_normal();
        if (fs::is_directory(installed, ec)) return installed.string();
    }
    return SLOWMO_SOURCE_ASSETS;
}

}  // namespace world
