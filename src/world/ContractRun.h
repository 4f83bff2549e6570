#pragma once
// One run of the contract check (world/ContractCheck) over one scene. The
// look-ups every rule shares are in ContractRun.cpp; the rules are spread by
// concern over ContractMenu.cpp, ContractArena.cpp and ContractTemplates.cpp.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/LayerMask.h"
#include "engine/core/SceneObject.h"
#include "world/EnemyKinds.h"
#include "world/SceneDescription.h"
#include "world/TemplateLibrary.h"

namespace world {

// An object of the scene or of a template.
struct NodeRef {
    const SceneDescription* desc = nullptr;
    int node = -1;
    explicit operator bool() const { return desc && node >= 0; }
    const NodeDesc& get() const { return desc->nodes[size_t(node)]; }
};

// What a built button calls when pressed.
struct Binding {
    int button = -1;  // node of the button
    std::string kind;
    std::string operation;
    int argument = 0;
    int target = -1;  // node of the object whose component is called
};

class ContractRun {
public:
    ContractRun(const engine::ComponentRegistry& registry, const TemplateLibrary& templates,
                const SceneDescription& scene, const std::vector<engine::SceneObject*>& built);

    void CheckMenu();
    void CheckArena();
    std::vector<std::string> TakeProblems() { return std::move(problems_); }

private:
    // ---- look-ups (ContractRun.cpp) ----
    void Problem(const NodeRef& at, const std::string& message);
    void Problem(const std::string& message);
    // Registered; a kind that is not is reported once.
    bool Known(std::string_view kind);
    NodeRef Scene(int node) const { return {&scene_, node}; }
    // The shown object carrying the tag; reported when there is none.
    NodeRef Tagged(std::string_view tag, const std::string& lookedUpBy);
    // The one object of the scene carrying a component kind.
    NodeRef Unique(std::string_view kind, const std::string& role);
    const ComponentDesc* Needs(const NodeRef& at, std::string_view kind, const std::string& role);
    void NeedsAtLeast(const NodeRef& at, std::string_view kind, int count, const std::string& role);
    NodeRef NeedsChild(const NodeRef& at, size_t index, const std::string& role, const std::string& purpose);
    void NeedsCollider(const NodeRef& at, bool trigger, const std::string& role);
    const FieldSetting* NeedsField(const NodeRef& at, const ComponentDesc& c, std::string_view field);
    NodeRef FieldTarget(const NodeRef& at, const ComponentDesc& c, std::string_view field);
    const TemplateEntry* NeedsTemplate(const NodeRef& at, const ComponentDesc& c, std::string_view field);
    std::optional<engine::LayerMask> NeedsMask(const NodeRef& at, const ComponentDesc& c, std::string_view field);
    // A list field of `min`..`max` entries; returns its length.
    static constexpr size_t kAny = ~size_t(0);
    size_t NeedsLength(const NodeRef& at, const ComponentDesc& c, std::string_view field, size_t min, size_t max);
    std::set<int> EnvironmentLayers() const;
    std::string LayerName(int layer) const;

    // ---- bindings and built components (ContractRun.cpp) ----
    void ReadBindings();
    bool IsWithin(int node, int ancestor) const;
    // A button (the one at `button`, or any within `within`, or any at all)
    // bound to `operation` of `kind` on the object `target`.
    void NeedsBinding(int button, int within, std::string_view kind, std::string_view operation,
                      std::optional<int> argument, int target, const std::string& what);
    // A label whose start text is a price: a whole number, or empty (owned).
    void NeedsPriceLabel(int node, const std::string& role);
    void CheckAnimator(const NodeRef& at);

    // ---- arena (ContractArena.cpp) ----
    void CheckPlayer(const NodeRef& player);
    void CheckPlayerMasks(const NodeRef& player, const ComponentDesc& controller);
    void CheckGun(const NodeRef& gun);
    void CheckDirector(const NodeRef& player);
    void CheckCamera();
    void CheckEnvironment();

    // ---- templates (ContractTemplates.cpp) ----
    void CheckPlayerBullet(const TemplateEntry& t, const std::string& role);
    void CheckEnemyBullet(const TemplateEntry& t, const std::string& role);
    void CheckBulletParts(const NodeRef& root, const ComponentDesc& bullet, const std::string& role);
    void CheckExplosion(const TemplateEntry& t, const std::string& role);
    void CheckCoin(const TemplateEntry& t, const std::string& role);
    void CheckEnemy(const TemplateEntry& t, size_t kind, int playerLayer, const std::string& role);
    void CheckProp(const TemplateEntry& t, std::string_view tag, std::string_view behaviour, const std::string& role);

    const engine::ComponentRegistry& registry_;
    const TemplateLibrary& templates_;
    const SceneDescription& scene_;
    const std::vector<engine::SceneObject*>& built_;
    std::vector<Binding> bindings_;
    std::vector<std::string> problems_;
    std::set<std::string, std::less<>> unknownKinds_;
    std::set<std::string> checkedTemplates_;
};

}  // namespace world
