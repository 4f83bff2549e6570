/*
 * Turns a description into live objects in several passes over the same node list, with `built`
 * mapping each node index to its object. References already stored as node indices go through
 * ValueOf(), while fields with their own JSON shape look paths up through FileContext. A refused
 * value is noted as a problem and the build goes on, so a caller of Build() has to look at the
 * problems before it relies on the objects.
 */
#include "world/SceneBuilder.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace world {

namespace {

using engine::FieldKind;

// Paths in fields with their own JSON shape (button targets) are resolved
// against the copy being built.
class FileContext : public engine::LoadContext {
public:
    FileContext(const SceneDescription& desc, const std::vector<engine::SceneObject*>& built,
                const engine::ComponentRegistry& registry)
        : desc_(desc), built_(built), registry_(registry) {}

    // The reason for a failure is dropped here: a path that is missing or ambiguous comes out as
    // an empty reference.
    engine::ObjectRef Resolve(std::string_view path) const override {
        int node = desc_.Resolve(path, nullptr);
        return node < 0 ? engine::ObjectRef{} : built_[size_t(node)]->ref();
    }
    const engine::ComponentRegistry& registry() const override { return registry_; }

private:
    // Held by reference, so a context must not outlive the description and the list it was made
    // from.
    const SceneDescription& desc_;
    const std::vector<engine::SceneObject*>& built_;
    const engine::ComponentRegistry& registry_;
};

// A single reference takes the first target and a list takes them all in order: targets {4, 7}
// give built[4] alone or both objects. Component kinds also get the reference of the object.
engine::FieldValue ValueOf(const FieldSetting& setting, const std::vector<engine::SceneObject*>& built) {
    switch (setting.spec->kind) {
        case FieldKind::Object:
        case FieldKind::Component:
            return setting.targets.empty() ? engine::ObjectRef{} : built[size_t(setting.targets[0])]->ref();
        case FieldKind::ObjectList:
        case FieldKind::ComponentList: {
            std::vector<engine::ObjectRef> list;
            for (int t : setting.targets) list.push_back(built[size_t(t)]->ref());
            return list;
        }
        default: return setting.value;
    }
}

}  // namespace

std::vector<engine::SceneObject*> SceneBuilder::Build(engine::Engine& engine, const SceneDescription& desc,
                                                      const engine::ComponentRegistry& registry,
                                                      LoadProblems& problems) {
    std::vector<engine::SceneObject*> built(desc.nodes.size(), nullptr);
    // Relies on parents standing before their children: a node with parent 1 finds built[1]
    // already filled. In another order it would pass null as its parent.
    for (size_t i = 0; i < desc.nodes.size(); ++i) {
        const NodeDesc& node = desc.nodes[i];
        engine::SceneObject& o = engine.CreateObject(node.name,
                                                     node.parent >= 0 ? built[size_t(node.parent)] : nullptr);
        o.SetTag(node.tag);
        o.SetLayer(node.layer);
        o.SetLocalPosition(node.position);
        o.SetLocalRotation(engine::Rotation::FromDegrees(node.rotation));
        o.SetScale(node.scale);
        built[i] = &o;
    }

    // components[i][k] belongs to nodes[i].components[k]; the field pass below pairs them by these
    // positions.
    std::vector<std::vector<engine::Component*>> components(desc.nodes.size());
    for (size_t i = 0; i < desc.nodes.size(); ++i)
        for (auto& c : desc.nodes[i].components) components[i].push_back(&c.type->add(*built[i]));

    FileContext context(desc, built, registry);
    for (size_t i = 0; i < desc.nodes.size(); ++i) {
        const NodeDesc& node = desc.nodes[i];
        for (size_t k = 0; k < node.components.size(); ++k) {
            const ComponentDesc& c = node.components[k];
            engine::Component& target = *components[i][k];
            auto report = [&](const std::string& field, std::string error) {
                // A field's own message may start by naming the field again.
                if (error.rfind(field + ": ", 0) == 0) error.erase(0, field.size() + 2);
                problems.At(desc.Where(int(i)), "field '" + field + "' of " + c.type->name + ": " + error);
            };
            for (auto& f : c.fields) {
                if (!f.resolved) continue;  // reported when the file was read
                // An empty text from set() means the value was accepted.
                if (auto error = f.spec->set(target, ValueOf(f, built)); !error.empty()) report(f.spec->name, error);
            }
            for (auto& f : c.custom)
                if (auto error = f.spec->parse(target, f.value, context); !error.empty()) report(f.spec->name, error);
        }
    }

    for (size_t i = 0; i < desc.nodes.size(); ++i)
        if (!desc.nodes[i].active) built[i]->SetActive(false);
    return built;
}

engine::SceneObject& SceneBuilder::BuildCopy(engine::Engine& engine, const SceneDescription& desc,
                                             const engine::ComponentRegistry& registry) {
    LoadProblems problems;
    auto built = Build(engine, desc, registry, problems);
    for (auto& line : problems.lines()) engine::Log::Write(line);
    // The description needs at least one root, since front() of an empty list is undefined. Only
    // the first root is returned, even when some values were refused.
    return *built[size_t(desc.roots.front())];
}

}  // namespace world
