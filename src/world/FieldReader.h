#pragma once
// Reads one declared field's value from its JSON form, by the field's kind:
//   numbers, true/false, texts, [x, y] and [x, y, z] vectors, [r, g, b, a]
//   colours, template names, picture names, lists of layer names, object
//   paths (also for component references), and lists of these.
// Object paths are handed back unresolved: they can name any object of the
// file, so they are resolved once every object has been read.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"
#include "world/LoadProblems.h"
#include "world/PictureCatalog.h"
#include "world/SceneDescription.h"
#include "world/TemplateLibrary.h"

namespace world {

class FieldReader {
public:
    // Problems of the templates used land in `templateProblems`.
    FieldReader(TemplateLibrary& templates, const PictureCatalog& pictures, LoadProblems& templateProblems);

    // Fills `out` (and `paths` for references); returns an error, or "".
    std::string Read(const engine::FieldSpec& spec, const nlohmann::json& value, FieldSetting& out,
                     std::vector<std::string>& paths);

private:
    std::string ReadTemplate(const nlohmann::json& value, engine::Template& out, std::string& name);
    std::string ReadPicture(const nlohmann::json& value, engine::Picture& out);
    std::string ReadMask(const nlohmann::json& value, FieldSetting& out);

    TemplateLibrary& templates_;
    const PictureCatalog& pictures_;
    LoadProblems& templateProblems_;
};

// A JSON value as a message quotes it, cut short when long.
std::string Quote(const nlohmann::json& value);

// A number the game can hold: the engine and the physics keep floats, and a
// value beyond them (1e39) becomes infinite on the way.
bool IsGameNumber(const nlohmann::json& value);

}  // namespace world
