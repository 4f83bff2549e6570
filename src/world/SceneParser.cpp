/*
 * Reads one parsed scene or template file into a flat list of nodes linked by index, and reports
 * faults to a shared LoadProblems instead of stopping at the first. The two entry points check the
 * file's header keys, then ReadObject walks the object tree depth first, handing placements and
 * components to their own readers. Two passes need the complete node list and so run last: one
 * adds up positions and scales down the tree, the other turns the object paths collected in
 * pending_ into node indices. Most faults cost only the value they concern, but a wrong format or
 * a missing object list ends the reading.
 */
#include "world/SceneParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/core/WorldLimits.h"
#include "world/Suggestion.h"
#include "world/WorldSetup.h"

namespace world {

namespace {

using nlohmann::json;

// Reports every key of `j` that is not one of `known`.
void UnknownKeys(const json& j, std::initializer_list<const char*> known, const std::string& context,
                 const std::string& where, LoadProblems& problems) {
    // The names are copied into strings because DidYouMean takes the same list to suggest a near
    // match.
    std::vector<std::string> names(known.begin(), known.end());
    for (auto& [key, _] : j.items())
        if (std::find(names.begin(), names.end(), key) == names.end())
            problems.At(where, "unknown key '" + key + "' " + context + DidYouMean(key, names));
}

// Every element is tested before `out` is written, so a bad third number leaves the caller's
// default in place instead of a half-read vector.
bool ReadVector(const json& j, engine::Vec3& out, float z) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
    for (auto& v : j)
        if (!IsGameNumber(v)) return false;
    // `z` fills in for a missing third number: [4, 5] read with z = 1 gives (4, 5, 1).
    out = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : z};
    return true;
}

// Works on sizes without sign, so a mirrored scale of (-3, 2, 1) counts as 3 against a limit.
float Largest(engine::Vec3 v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// A bound as written (10000), a measure to three places (2.7e+04).
std::string Rounded(double v, const char* format = "%.3g") {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}
// With the default three places a limit of 10000 would read 1e+04.
std::string Bound(double v) {
    return Rounded(v, "%g");
}

// These kinds hold paths to other objects, which can be looked up only once all nodes exist;
// ReadComponent puts them in pending_.
bool IsReference(engine::FieldKind kind) {
    using engine::FieldKind;
    return kind == FieldKind::Object || kind == FieldKind::ObjectList || kind == FieldKind::Component ||
           kind == FieldKind::ComponentList;
}

// Besides returning the text, this appends the field names to `names`, plain fields first and
// custom ones after, for the caller's spelling suggestion.
std::string FieldList(const engine::ComponentType& type, std::vector<std::string>& names) {
    for (auto& f : type.fields) names.push_back(f.name);
    for (auto& f : type.customFields) names.push_back(f.name);
    if (names.empty()) return " (it has no fields)";
    std::string list;
    for (auto& n : names) list += (list.empty() ? "" : ", ") + n;
    return " (its fields: " + list + ")";
}

}  // namespace

// The parser keeps references to the registry and the problem list, so both must outlive it.
SceneParser::SceneParser(const engine::ComponentRegistry& registry, TemplateLibrary& templates,
                         const PictureCatalog& pictures, LoadProblems& problems)
    : registry_(registry), problems_(problems), fields_(templates, pictures, problems) {}

// A bad name or index is reported and the objects are still read, so one load shows as many faults
// as possible. Only a file that is no object, an unreadable format or a missing list returns
// early.
void SceneParser::ReadScene(const json& file, int expectedIndex, SceneDescription& desc) {
    const std::string& where = desc.file;
    if (!file.is_object()) {
        problems_.At(where,
                     "a scene file is an object {\"format\": 1, \"name\": ..., \"index\": N, \"objects\": [...]}");
        return;
    }
    UnknownKeys(file, {"format", "name", "index", "objects"}, "in a scene file", where, problems_);
    if (!ReadFormat(file, where)) return;

    auto name = file.find("name");
    if (name == file.end() || !name->is_string())
        problems_.At(where, "the scene needs a \"name\" text");
    else
        desc.name = name->get<std::string>();

    auto index = file.find("index");
    // A whole number written as 1.0 is refused too, because the JSON library stores it as a
    // floating-point value.
    if (index == file.end() || !index->is_number_integer()) {
        problems_.At(where, "the scene needs its build \"index\", a whole number");
    } else if (index->get<int>() != expectedIndex) {
        problems_.At(where, "the file says index " + index->dump() + " but is the file of scene " +
                                std::to_string(expectedIndex));
    }
    // The index asked for wins over whatever the file says, even after a mismatch was reported.
    desc.index = expectedIndex;

    auto objects = file.find("objects");
    if (objects == file.end() || !objects->is_array()) {
        problems_.At(where, "the scene needs its \"objects\", a list");
        return;
    }
    // The size test comes before TooMany, so a file holding exactly the limit ends the loop
    // without a complaint; only a further object triggers it.
    for (size_t i = 0; i < objects->size() && !TooMany(desc); ++i) ReadObject((*objects)[i], -1, i, desc);
    // Both passes need the finished node list: a path may name an object that stands later in the
    // file than the component using it.
    CheckWorldPlacement(desc);
    ResolvePaths(desc);
}

// The name comes from the caller and is set before any check, so the description is named even
// when the file is refused.
void SceneParser::ReadTemplate(const json& file, const std::string& expectedName, SceneDescription& desc) {
    const std::string& where = desc.file;
    desc.name = expectedName;
    if (!file.is_object()) {
        problems_.At(where,
                     "a template file is an object {\"format\": 1, \"template\": \"<name>\", \"object\": {...}}");
        return;
    }
    UnknownKeys(file, {"format", "template", "object"}, "in a template file", where, problems_);
    if (!ReadFormat(file, where)) return;

    auto name = file.find("template");
    if (name == file.end() || !name->is_string())
        problems_.At(where, "the template needs its \"template\" name");
    else if (name->get<std::string>() != expectedName)
        problems_.At(where,
                     "the template calls itself " + name->dump() + " but its file is named '" + expectedName + "'");

    auto object = file.find("object");
    if (object == file.end() || !object->is_object()) {
        problems_.At(where, "the template needs its \"object\"");
        return;
    }
    ReadObject(*object, -1, 0, desc);
    CheckWorldPlacement(desc);
    ResolvePaths(desc);
}

// False tells the caller to read nothing further, since the remaining keys have a known meaning
// only in this format.
bool SceneParser::ReadFormat(const json& file, const std::string& where) {
    auto format = file.find("format");
    if (format == file.end()) {
        problems_.At(where, "no \"format\" (this build reads format " + std::to_string(kFormat) + ")");
        return false;
    }
    // The type test must come first: get<int>() throws on a text such as "1".
    if (!format->is_number_integer() || format->get<int>() != kFormat) {
        problems_.At(where, "format " + format->dump() + " is not readable (this build reads format " +
                                std::to_string(kFormat) + ")");
        return false;
    }
    return true;
}

// Asked before each object, at every depth. Once the limit is reached, each enclosing loop asks
// again as the recursion unwinds, and refusedCount_ keeps that to a single message.
bool SceneParser::TooMany(const SceneDescription& desc) {
    if (desc.nodes.size() < size_t(engine::limits::kMostObjects)) return false;
    if (!refusedCount_) {
        refusedCount_ = true;
        problems_.At(desc.file, "more than " + std::to_string(engine::limits::kMostObjects) +
                                    " objects, the most a file may hold; the rest are not read");
    }
    return true;
}

// Appends the node before its children, so a parent's index is lower than its children's, which
// CheckWorldPlacement relies on. A root A with children B and C, followed by a root D, gives nodes
// 0 to 3 with parents -1, 0, 0, -1. Nodes are looked up by index throughout, because the recursion
// adds to desc.nodes and could leave a held reference dangling.
void SceneParser::ReadObject(const json& j, int parent, size_t position, SceneDescription& desc) {
    int index = int(desc.nodes.size());
    // The node is added even if `j` turns out malformed, so siblings and later objects are still
    // read and checked around it.
    desc.nodes.emplace_back();
    desc.nodes.back().parent = parent;
    if (parent >= 0)
        desc.nodes[size_t(parent)].children.push_back(index);
    else
        desc.roots.push_back(index);

    // A nameless object still gets a path, so that its own problems can say
    // where it sits.
    std::string name = "(object " + std::to_string(position) + ")";
    // A '/' is refused because it separates the names in a path; an object called "a/b" could not
    // be told from b inside a.
    bool named = false;
    if (j.is_object()) {
        auto n = j.find("name");
        if (n != j.end() && n->is_string() && !n->get<std::string>().empty() &&
            n->get<std::string>().find('/') == std::string::npos) {
            name = n->get<std::string>();
            named = true;
        }
    }
    {
        // The parent's path is already complete here. A nameless third child of Level gets the
        // path "Level/(object 2)", as positions count from 0. The block ends this reference before
        // the children are read.
        NodeDesc& node = desc.nodes[size_t(index)];
        node.name = name;
        node.path = parent >= 0 ? desc.nodes[size_t(parent)].path + "/" + name : name;
    }
    std::string where = desc.Where(index);
    if (!j.is_object()) {
        problems_.At(where, "an object is a JSON object with a \"name\", got " + Quote(j));
        return;
    }
    if (!named) problems_.At(where, "the object needs a \"name\": a non-empty text without '/'");
    UnknownKeys(j, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
                "on an object", where, problems_);

    if (auto tag = j.find("tag"); tag != j.end()) {
        if (tag->is_string())
            desc.nodes[size_t(index)].tag = tag->get<std::string>();
        else
            problems_.At(where, "\"tag\" must be a text, got " + Quote(*tag));
    }
    if (auto layer = j.find("layer"); layer != j.end()) {
        // A layer that is not a text becomes -1 as well and shares the unknown-layer message.
        int found = layer->is_string() ? LayerByName(layer->get<std::string>()) : -1;
        if (found < 0)
            problems_.At(where, "unknown layer " + Quote(*layer) + " (layers: " + LayerNameList() + ")");
        else
            desc.nodes[size_t(index)].layer = found;
    }
    if (auto active = j.find("active"); active != j.end()) {
        if (active->is_boolean())
            desc.nodes[size_t(index)].active = active->get<bool>();
        else
            problems_.At(where, "\"active\" must be true or false, got " + Quote(*active));
    }
    ReadPlacement(j, desc.nodes[size_t(index)], where);

    if (auto components = j.find("components"); components != j.end()) {
        if (!components->is_array())
            problems_.At(where, "\"components\" must be a list, got " + Quote(*components));
        else
            for (auto& c : *components) ReadComponent(c, index, desc);
    }
    if (auto children = j.find("children"); children != j.end()) {
        if (!children->is_array())
            problems_.At(where, "\"children\" must be a list, got " + Quote(*children));
        else
            for (size_t i = 0; i < children->size() && !TooMany(desc); ++i) ReadObject((*children)[i], index, i, desc);
    }
}

// Each key is optional, and a missing or unreadable one leaves the node's default. A value that
// was read but is out of range stays in the node, where CheckWorldPlacement recognises it as
// already reported.
void SceneParser::ReadPlacement(const json& j, NodeDesc& node, const std::string& where) {
    // Numbers beyond a float would reach the physics as infinities, which it
    // does not survive; a scale of 0 leaves a shape of no size.
    using engine::limits::kFarthest;
    using engine::limits::kLargestScale;
    if (auto p = j.find("position"); p != j.end()) {
        if (!ReadVector(*p, node.position, 0))
            problems_.At(where, "\"position\" must be [x, y] or [x, y, z] of numbers the game holds, got " + Quote(*p));
        else if (Largest(node.position) > kFarthest)
            problems_.At(where, "\"position\" must lie within " + Bound(kFarthest) +
                                    " units of its parent along each axis, got " + Quote(*p));
    }
    if (auto r = j.find("rotation"); r != j.end()) {
        if (IsGameNumber(*r))
            node.rotation = r->get<float>();
        else
            problems_.At(where, "\"rotation\" must be a number of degrees the game holds, got " + Quote(*r));
    }
    if (auto s = j.find("scale"); s != j.end()) {
        // A missing z becomes 1, not 0 as for a position. The next test looks at x and y only, so
        // an explicit z of 0 passes.
        if (!ReadVector(*s, node.scale, 1))
            problems_.At(where, "\"scale\" must be [x, y] or [x, y, z] of numbers the game holds, got " + Quote(*s));
        else if (node.scale.x == 0 || node.scale.y == 0)
            problems_.At(where, "\"scale\" must not be 0 along x or y, got " + Quote(*s));
        else if (Largest(node.scale) > kLargestScale)
            problems_.At(where,
                         "\"scale\" must be at most " + Bound(kLargestScale) + " along each axis, got " + Quote(*s));
    }
}

// Bounds how far parents can carry an object without working out rotations. A parent at (100, 0,
// 0) with scale 2 has distance 100; its child at (10, 5, 0) with scale 3 then has distance 100 + 2
// * 15 = 130 and scale 6.
void SceneParser::CheckWorldPlacement(const SceneDescription& desc) {
    using engine::limits::kFarthest;
    using engine::limits::kLargestScale;
    // Each object's farthest reach and largest scale with its parents', turns
    // aside (parents come before their children); a fault is told once, where
    // it first appears, not again for every child.
    struct Reach {
        double distance = 0, scale = 1;
        bool told = false;
    };
    std::vector<Reach> reach(desc.nodes.size());
    for (size_t i = 0; i < desc.nodes.size(); ++i) {
        const NodeDesc& node = desc.nodes[i];
        // The parent's entry is already filled in, since its index is lower; a root starts from
        // distance 0 and scale 1.
        Reach up = node.parent >= 0 ? reach[size_t(node.parent)] : Reach{};
        Reach& r = reach[i];
        // Adding the three axes gives at least the true length, whatever the rotation: (3, 4, 0)
        // counts as 7, not 5.
        r.distance = up.distance +
                     up.scale * (std::fabs(node.position.x) + std::fabs(node.position.y) + std::fabs(node.position.z));
        // The largest axis stands for all three. A scale of [0.5, 0.5] counts as 1 because its z
        // was filled in as 1, so it does not shrink the reach.
        r.scale = up.scale * Largest(node.scale);
        // A place or scale refused on its own is told already.
        r.told = up.told || Largest(node.position) > kFarthest || Largest(node.scale) > kLargestScale;
        // Distance and scale are stored before this skip, and `told` passes down to every
        // descendant, which keeps a whole subtree to one message.
        if (r.told) continue;
        if (r.distance > 2 * kFarthest) {
            problems_.At(desc.Where(int(i)), "\"position\" with its parents' positions and scales lies about " +
                                                 Rounded(r.distance) + " units from the origin, beyond " +
                                                 Bound(2 * kFarthest));
            r.told = true;
        } else if (r.scale > kLargestScale) {
            problems_.At(desc.Where(int(i)), "\"scale\" with its parents' scales comes to " + Rounded(r.scale) +
                                                 ", beyond " + Bound(kLargestScale));
            r.told = true;
        }
    }
}

// An unknown kind drops the component, while a bad field drops only that field; the others are
// still read, so their faults show in the same load.
void SceneParser::ReadComponent(const json& j, int node, SceneDescription& desc) {
    std::string where = desc.Where(node);
    if (!j.is_object()) {
        problems_.At(where, "a component is a JSON object with a \"kind\", got " + Quote(j));
        return;
    }
    auto kind = j.find("kind");
    if (kind == j.end() || !kind->is_string()) {
        problems_.At(where, "a component needs its \"kind\", got " + Quote(j));
        return;
    }
    const engine::ComponentType* type = registry_.Find(kind->get<std::string>());
    if (!type) {
        problems_.At(where, "unknown component kind " + kind->dump() +
                                DidYouMean(kind->get<std::string>(), registry_.Names()));
        return;
    }

    auto& components = desc.nodes[size_t(node)].components;
    // Taken before the push, this is the index the new component will have; pending paths refer to
    // it later.
    size_t componentIndex = components.size();
    components.push_back({type, {}, {}});
    for (auto& [key, value] : j.items()) {
        if (key == "kind") continue;
        if (const engine::FieldSpec* spec = type->FindField(key)) {
            FieldSetting setting;
            std::vector<std::string> paths;
            std::string error = fields_.Read(*spec, value, setting, paths);
            if (!error.empty()) {
                problems_.At(where, "field '" + key + "' of " + type->name + ": " + error);
                continue;
            }
            auto& fields = desc.nodes[size_t(node)].components[componentIndex].fields;
            // Must come before the push below: fields.size() is then the index this setting is
            // about to take. With two fields stored it records 2; after the push it would record
            // 3, one past the setting.
            if (IsReference(spec->kind)) pending_.push_back({node, componentIndex, fields.size(), std::move(paths)});
            fields.push_back(std::move(setting));
        } else if (const engine::CustomFieldSpec* custom = type->FindCustomField(key)) {
            // Custom fields are handed on as JSON, and their value is not examined here.
            desc.nodes[size_t(node)].components[componentIndex].custom.push_back({custom, value});
        } else {
            std::vector<std::string> names;
            // Built in its own statement because it fills `names`, which DidYouMean needs; inside
            // the one long expression the order of the two calls would not be certain.
            std::string list = FieldList(*type, names);
            problems_.At(where, type->name + " has no field '" + key + "'" + DidYouMean(key, names) + list);
        }
    }
}

// Entries hold indices and not pointers, as the node, component and field lists kept growing after
// each was recorded.
void SceneParser::ResolvePaths(SceneDescription& desc) {
    for (auto& p : pending_) {
        auto& component = desc.nodes[size_t(p.node)].components[p.component];
        auto& setting = component.fields[p.field];
        for (auto& path : p.paths) {
            std::string error;
            // A path that fails marks the setting unresolved, yet the rest are still tried so that
            // each bad one is reported. Of three paths with the second missing, `targets` keeps
            // the first and third, in order.
            int target = desc.Resolve(path, &error);
            if (target < 0) {
                problems_.At(desc.Where(p.node),
                             "field '" + setting.spec->name + "' of " + component.type->name + ": " + error);
                setting.resolved = false;
            } else {
                setting.targets.push_back(target);
            }
        }
    }
    // Leftover entries would be applied to the nodes of the next description this parser reads.
    pending_.clear();
}

}  // namespace world
