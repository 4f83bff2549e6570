#include "world/TemplateLibrary.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "world/JsonFile.h"
#include "world/SceneBuilder.h"
#include "world/SceneParser.h"

namespace world {

TemplateLibrary::TemplateLibrary(const engine::ComponentRegistry& registry, std::filesystem::path dir,
                                 const PictureCatalog& pictures)
    : registry_(registry), dir_(std::move(dir)), pictures_(pictures) {}

TemplateLibrary::~TemplateLibrary() = default;

const TemplateEntry* TemplateLibrary::Get(const std::string& name) {
    if (auto it = entries_.find(name); it != entries_.end()) return it->second.get();
    if (missing_.count(name)) return nullptr;
    std::error_code ec;
    auto path = dir_ / (name + ".json");
    if (!IsPlainName(name) || !std::filesystem::is_regular_file(path, ec)) {
        missing_.insert(name);
        return nullptr;
    }

    auto entry = std::make_unique<TemplateEntry>();
    entry->name = name;
    entry->desc = std::make_shared<SceneDescription>();
    entry->desc->file = ShownPath(path);
    // The description holds the handles of the templates it copies, its own
    // among them when it copies itself: the handle only looks at it, or the
    // two would keep each other alive for ever.
    std::weak_ptr<const SceneDescription> described = entry->desc;
    const engine::ComponentRegistry* registry = &registry_;
    entry->handle = engine::MakeTemplate(name, [described, registry, name](engine::Engine& e) -> engine::SceneObject& {
        auto desc = described.lock();
        if (!desc) {
            engine::Log::Write("template '" + name + "' was unloaded: an empty object stands in for its copy");
            return e.CreateObject(name);
        }
        if (desc->roots.empty()) {
            engine::Log::Write(desc->file + ": template '" + desc->name + "' has no object to copy");
            return e.CreateObject(desc->name);
        }
        return SceneBuilder::BuildCopy(e, *desc, *registry);
    });
    TemplateEntry& kept = *entry;
    entries_.emplace(name, std::move(entry));
    Read(kept);
    return &kept;
}

const TemplateEntry* TemplateLibrary::Find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.get();
}

void TemplateLibrary::Read(TemplateEntry& entry) {
    ++filesRead_;
    LoadProblems problems;
    auto json = ReadJsonFile(dir_ / (entry.name + ".json"), entry.desc->file, problems);
    if (json) {
        SceneParser parser(registry_, *this, pictures_, problems);
        parser.ReadTemplate(*json, entry.name, *entry.desc);
    }
    if (json && !entry.desc->roots.empty()) {
        // What only the components can judge (fields with their own shape,
        // references to components) is judged on one test copy, in an engine
        // of its own, so that copies made later can be trusted.
        engine::Engine scratch;
        SceneBuilder::Build(scratch, *entry.desc, registry_, problems);
    }
    entry.problems.Append(problems);
    entry.ready = true;
}

}  // namespace world
