#pragma once
// The template files (assets/templates/<name>.json), each read, checked and
// test-built once, on first use, then kept. A template's handle builds its
// copies straight from the kept description.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Fields.h"
#include "engine/core/Template.h"
#include "world/LoadProblems.h"
#include "world/PictureCatalog.h"
#include "world/SceneDescription.h"

namespace world {

struct TemplateEntry {
    std::string name;
    std::shared_ptr<SceneDescription> desc;  // filled in while the file is read
    engine::Template handle;
    LoadProblems problems;  // its own and those of the templates it uses
    bool ready = false;     // false while it is being read
};

class TemplateLibrary {
public:
    // The registry must outlive every copy built from these templates.
    TemplateLibrary(const engine::ComponentRegistry& registry, std::filesystem::path dir,
                    const PictureCatalog& pictures);
    ~TemplateLibrary();
    TemplateLibrary(const TemplateLibrary&) = delete;
    TemplateLibrary& operator=(const TemplateLibrary&) = delete;

    // The template, read on first use; null when no file has that name. A
    // template asked for while it is being read (a template that refers to
    // itself) is handed out unfinished; its handle works once it is read.
    const TemplateEntry* Get(const std::string& name);
    // An already read template, or null.
    const TemplateEntry* Find(std::string_view name) const;
    size_t filesRead() const { return filesRead_; }

private:
    void Read(TemplateEntry& entry);

    const engine::ComponentRegistry& registry_;
    std::filesystem::path dir_;
    const PictureCatalog& pictures_;
    std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> entries_;
    std::set<std::string, std::less<>> missing_;
    size_t filesRead_ = 0;
};

}  // namespace world
