#pragma once
// Turns the JSON of a scene or template file into a SceneDescription,
// reporting every problem it finds (see docs/scene-format.md):
//   scene:    {"format": 1, "name": ..., "index": N, "objects": [...]}
//   template: {"format": 1, "template": "<name>", "object": {...}}
// Object paths are resolved after the whole file has been read, within the
// scene, or within the template for a template file.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"
#include "world/FieldReader.h"
#include "world/LoadProblems.h"
#include "world/PictureCatalog.h"
#include "world/SceneDescription.h"
#include "world/TemplateLibrary.h"

namespace world {

class SceneParser {
public:
    static constexpr int kFormat = 1;

    SceneParser(const engine::ComponentRegistry& registry, TemplateLibrary& templates, const PictureCatalog& pictures,
                LoadProblems& problems);

    // `desc.file` names the file in messages.
    void ReadScene(const nlohmann::json& file, int expectedIndex, SceneDescription& desc);
    void ReadTemplate(const nlohmann::json& file, const std::string& expectedName, SceneDescription& desc);

private:
    struct PendingPaths {
        int node;
        size_t component;
        size_t field;
        std::vector<std::string> paths;
    };

    bool ReadFormat(const nlohmann::json& file, const std::string& where);
    void ReadObject(const nlohmann::json& j, int parent, size_t position, SceneDescription& desc);
    void ReadPlacement(const nlohmann::json& j, NodeDesc& node, const std::string& where);
    void ReadComponent(const nlohmann::json& j, int node, SceneDescription& desc);
    void ResolvePaths(SceneDescription& desc);
    // Past the most objects a file may hold: told once, and nothing more is read.
    bool TooMany(const SceneDescription& desc);
    // Places and scales that their parents' carry past what the world holds.
    void CheckWorldPlacement(const SceneDescription& desc);

    const engine::ComponentRegistry& registry_;
    LoadProblems& problems_;
    FieldReader fields_;
    std::vector<PendingPaths> pending_;
    bool refusedCount_ = false;
};

}  // namespace world
