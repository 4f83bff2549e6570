/*
 * Answers questions about a flat list of nodes linked by index, where -1 stands for no node.
 * Child(), Component() and Count() accept that -1, so the result of a failed lookup can be handed
 * straight on to them. Indices past the end of the list are not checked.
 */
#include "world/SceneDescription.h"

namespace world {

// The result points into `fields` and is good only until that vector changes.
const FieldSetting* ComponentDesc::Field(std::string_view name) const {
    for (auto& f : fields)
        if (f.spec->name == name) return &f;
    return nullptr;
}

// The fallback also covers a field that is set but holds another kind of value.
bool ComponentDesc::BoolField(std::string_view name, bool fallback) const {
    const FieldSetting* f = Field(name);
    if (!f) return fallback;
    const bool* b = std::get_if<bool>(&f->value);
    return b ? *b : fallback;
}

// Climbs from the node to its root and stops at the first hidden one; a node of -1 counts as
// shown.
bool SceneDescription::ActiveInHierarchy(int node) const {
    for (int n = node; n >= 0; n = nodes[size_t(n)].parent)
        if (!nodes[size_t(n)].active) return false;
    return true;
}

int SceneDescription::Child(int node, size_t i) const {
    if (node < 0) return -1;
    auto& children = nodes[size_t(node)].children;
    return i < children.size() ? children[i] : -1;
}

// Gives the first match when a node has several of the kind; Count() tells how many there are.
const ComponentDesc* SceneDescription::Component(int node, std::string_view kind) const {
    if (node < 0) return nullptr;
    for (auto& c : nodes[size_t(node)].components)
        if (c.type->name == kind) return &c;
    return nullptr;
}

int SceneDescription::Count(int node, std::string_view kind) const {
    if (node < 0) return 0;
    int count = 0;
    for (auto& c : nodes[size_t(node)].components)
        if (c.type->name == kind) ++count;
    return count;
}

std::vector<int> SceneDescription::WithTag(std::string_view tag) const {
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].tag == tag) out.push_back(int(i));
    return out;
}

// A node with two components of the kind is listed once.
std::vector<int> SceneDescription::WithComponent(std::string_view kind) const {
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (Component(int(i), kind)) out.push_back(int(i));
    return out;
}

// Goes down one name per turn: "HUD/Score" looks for "HUD" among the roots, then for "Score" among
// its children. A leading, doubled or trailing slash fails as an empty name.
int SceneDescription::Resolve(std::string_view path, std::string* error) const {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return -1;
    };
    if (path.empty()) return fail("an empty object path");
    const std::vector<int>* candidates = &roots;
    int found = -1;
    std::string_view rest = path;
    while (true) {
        size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        if (name.empty()) return fail("object path '" + std::string(path) + "' has an empty name");
        // Counting goes on after the first match so that the message can give the full number.
        int match = -1, matches = 0;
        for (int n : *candidates)
            if (nodes[size_t(n)].name == name && matches++ == 0) match = n;
        if (matches == 0) return fail("no object at '" + std::string(path) + "'");
        if (matches > 1)
            return fail("object path '" + std::string(path) + "' is ambiguous: " + std::to_string(matches) +
                        " objects named '" + std::string(name) + "'" +
                        (found >= 0 ? " under '" + nodes[size_t(found)].path + "'" : std::string(" at the top")));
        found = match;
        if (slash == std::string_view::npos) return found;
        rest = rest.substr(slash + 1);
        candidates = &nodes[size_t(found)].children;
    }
}

std::string SceneDescription::Where(int node) const {
    return node < 0 ? file : file + ": " + nodes[size_t(node)].path;
}

}  // namespace world
