#pragma once
// A scene or template file as read and checked, before anything is built: a
// flat list of objects (parents before their children, children in order)
// with their components and field values. References to other objects are
// kept as indices into that list, so one description can be built any number
// of times, each copy referring to its own objects.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace world {

struct FieldSetting {
    const engine::FieldSpec* spec = nullptr;
    // The value to apply; object and component references are filled in from
    // `targets` when a copy is built.
    engine::FieldValue value;
    std::vector<int> targets;        // objects referred to, by node index
    std::vector<std::string> names;  // template, picture and layer names as written
    bool resolved = true;            // false when a path named no object
};

// A field that reads its own JSON shape; parsed when a copy is built.
struct CustomSetting {
    const engine::CustomFieldSpec* spec = nullptr;
    nlohmann::json value;
};

struct ComponentDesc {
    const engine::ComponentType* type = nullptr;
    std::vector<FieldSetting> fields;
    std::vector<CustomSetting> custom;

    const FieldSetting* Field(std::string_view name) const;
    bool BoolField(std::string_view name, bool fallback) const;
};

struct NodeDesc {
    std::string name;
    std::string path;  // names from the root, for messages
    std::string tag;
    int layer = 0;
    bool active = true;
    engine::Vec3 position{};
    float rotation = 0;  // degrees
    engine::Vec3 scale{1, 1, 1};
    int parent = -1;
    std::vector<int> children;
    std::vector<ComponentDesc> components;
};

class SceneDescription {
public:
    std::string file;  // as shown in messages
    std::string name;
    int index = -1;  // build index of a scene; -1 for a template
    std::vector<NodeDesc> nodes;
    std::vector<int> roots;

    // Shown along with its parents.
    bool ActiveInHierarchy(int node) const;
    // Child `i` of a node, or -1.
    int Child(int node, size_t i) const;
    const ComponentDesc* Component(int node, std::string_view kind) const;
    int Count(int node, std::string_view kind) const;
    std::vector<int> WithTag(std::string_view tag) const;
    std::vector<int> WithComponent(std::string_view kind) const;
    // The node at a path of names ("HUD/GameScreen/Score"), starting at a
    // root; -1 with `error` set when none, or when a name is ambiguous.
    int Resolve(std::string_view path, std::string* error) const;
    // "file: Object/Path"
    std::string Where(int node) const;
};

}  // namespace world
