/*
 * Supplies the look-ups that the rules are built from and collects their messages. The constructor
 * lists what the built buttons call, and NeedsBinding later searches that list. A look-up that
 * fails hands back null or an empty NodeRef, which Needs, NeedsAtLeast, NeedsChild and
 * NeedsCollider pass over, so one gap does not set off a chain of messages. A node number indexes
 * both the scene's nodes and the built objects, so the two must have the same order and length.
 */
#include "world/ContractRun.h"

#include <algorithm>
#include <map>

#include "engine/render/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "world/WorldContract.h"

namespace world {

namespace tag = contract::tag;

// The arguments are kept by reference and must outlive the run. ReadBindings uses the registry and
// the built objects, so it runs after they are set.
ContractRun::ContractRun(const engine::ComponentRegistry& registry, const TemplateLibrary& templates,
                         const SceneDescription& scene, const std::vector<engine::SceneObject*>& built)
    : registry_(registry), templates_(templates), scene_(scene), built_(built) {
    ReadBindings();
}

void ContractRun::Problem(const NodeRef& at, const std::string& message) {
    problems_.push_back(at.desc->Where(at.node) + ": " + message);
}

void ContractRun::Problem(const std::string& message) {
    problems_.push_back(scene_.file + ": " + message);
}

// The insert succeeds only the first time a name is seen, which keeps a kind needed by many rules
// down to one message.
bool ContractRun::Known(std::string_view kind) {
    if (registry_.Find(kind)) return true;
    if (unknownKinds_.insert(std::string(kind)).second)
        Problem("component kind '" + std::string(kind) + "' is not registered, and the code needs it");
    return false;
}

// Takes the first shown carrier. A tag found only on hidden objects gets its own message, placed
// at the first of them, so that it is not mistaken for a missing tag.
NodeRef ContractRun::Tagged(std::string_view tag, const std::string& lookedUpBy) {
    auto tagged = scene_.WithTag(tag);
    for (int n : tagged)
        if (scene_.ActiveInHierarchy(n)) return Scene(n);
    if (tagged.empty())
        Problem("no object tagged '" + std::string(tag) + "' (" + lookedUpBy + ")");
    else
        Problem(Scene(tagged.front()), "tagged '" + std::string(tag) +
                                           "' but hidden at the start, and look-ups by tag find only shown objects (" +
                                           lookedUpBy + ")");
    return {};
}

// Hidden carriers count too. When there are several, the second is reported and the first
// returned, so the caller can go on checking.
NodeRef ContractRun::Unique(std::string_view kind, const std::string& role) {
    if (!Known(kind)) return {};
    auto carriers = scene_.WithComponent(kind);
    if (carriers.empty()) {
        Problem("no object carries " + std::string(kind) + " (" + role + ")");
        return {};
    }
    if (carriers.size() > 1)
        Problem(Scene(carriers[1]), "a second object with " + std::string(kind) + "; the scene has one " + role +
                                        ", at " + scene_.nodes[size_t(carriers[0])].path);
    return Scene(carriers.front());
}

// Null means an empty reference, an unregistered kind or a missing component; only the last is
// reported here.
const ComponentDesc* ContractRun::Needs(const NodeRef& at, std::string_view kind, const std::string& role) {
    if (!at || !Known(kind)) return nullptr;
    const ComponentDesc* c = at.desc->Component(at.node, kind);
    if (!c) Problem(at, role + " needs a " + std::string(kind));
    return c;
}

void ContractRun::NeedsAtLeast(const NodeRef& at, std::string_view kind, int count, const std::string& role) {
    if (!at || !Known(kind)) return;
    int has = at.desc->Count(at.node, kind);
    if (has < count)
        Problem(at, role + " needs at least " + std::to_string(count) + " " + std::string(kind) + " components, has " +
                        std::to_string(has));
}

NodeRef ContractRun::NeedsChild(const NodeRef& at, size_t index, const std::string& role, const std::string& purpose) {
    if (!at) return {};
    int child = at.desc->Child(at.node, index);
    if (child < 0) Problem(at, role + " needs a child " + std::to_string(index) + " (" + purpose + ")");
    // For a missing child the node is minus one, so the reference tests as false and can be handed
    // straight to Needs.
    return {at.desc, child};
}

// One collider of either shape with the wanted trigger setting is enough, whatever the others are.
// An unset isTrigger counts as false, so a plain CircleCollider passes as solid.
void ContractRun::NeedsCollider(const NodeRef& at, bool trigger, const std::string& role) {
    if (!at) return;
    for (const char* kind : {"BoxCollider", "CircleCollider"}) {
        if (!Known(kind)) return;
        for (auto& c : at.get().components)
            if (c.type->name == kind && c.BoolField("isTrigger", false) == trigger) return;
    }
    Problem(at, role + (trigger ? " needs a trigger collider (isTrigger true)"
                                : " needs a solid collider (isTrigger false)"));
}

// Tells two failures apart: the component type has no such field at all, or it has one that this
// object leaves unset.
const FieldSetting* ContractRun::NeedsField(const NodeRef& at, const ComponentDesc& c, std::string_view field) {
    if (!c.type->FindField(field)) {
        Problem(at, c.type->name + " declares no field '" + std::string(field) + "', which the scenes must set");
        return nullptr;
    }
    const FieldSetting* f = c.Field(field);
    if (!f) Problem(at, "field '" + std::string(field) + "' of " + c.type->name + " is not set");
    return f;
}

// An unset field is reported, but one set without targets gives an empty reference and no message.
// Of several targets the first is used.
NodeRef ContractRun::FieldTarget(const NodeRef& at, const ComponentDesc& c, std::string_view field) {
    const FieldSetting* f = NeedsField(at, c, field);
    if (!f || f->targets.empty()) return {};
    return {at.desc, f->targets.front()};
}

// Only a missing field is reported here. A non-null result is ready and has a description with at
// least one root, so callers may read its root node.
const TemplateEntry* ContractRun::NeedsTemplate(const NodeRef& at, const ComponentDesc& c, std::string_view field) {
    const FieldSetting* f = NeedsField(at, c, field);
    if (!f || f->names.empty()) return nullptr;
    const TemplateEntry* t = templates_.Find(f->names.front());
    return t && t->ready && t->desc && !t->desc->roots.empty() ? t : nullptr;
}

std::optional<engine::LayerMask> ContractRun::NeedsMask(const NodeRef& at, const ComponentDesc& c,
                                                        std::string_view field) {
    const FieldSetting* f = NeedsField(at, c, field);
    if (!f) return std::nullopt;
    // A value of another type gives no mask and no message.
    if (auto* mask = std::get_if<engine::LayerMask>(&f->value)) return *mask;
    return std::nullopt;
}

// Returns the true length whether or not it fits the bounds, and 0 for an unset field.
size_t ContractRun::NeedsLength(const NodeRef& at, const ComponentDesc& c, std::string_view field, size_t min,
                                size_t max) {
    const FieldSetting* f = NeedsField(at, c, field);
    if (!f) return 0;
    // Entries may be held as targets or as names, and the longer list counts: three targets and no
    // names make 3.
    size_t length = std::max(f->targets.size(), f->names.size());
    if (length >= min && length <= max) return length;
    // Bounds 5 and 5 read "5", 1 and kAny read "at least 1", and 1 and 5 read "1 to 5".
    std::string wanted = min == max    ? std::to_string(min)
                         : max == kAny ? "at least " + std::to_string(min)
                                       : std::to_string(min) + " to " + std::to_string(max);
    Problem(at, "field '" + std::string(field) + "' of " + c.type->name + " needs " + wanted + " entries, has " +
                    std::to_string(length));
    return length;
}

std::set<int> ContractRun::EnvironmentLayers() const {
    std::set<int> layers;
    for (int n : scene_.WithTag(tag::Enviroment)) layers.insert(scene_.nodes[size_t(n)].layer);
    return layers;
}

// A layer outside the name table is shown as its number.
std::string ContractRun::LayerName(int layer) const {
    return layer >= 0 && size_t(layer) < contract::layer::kNames.size()
               ? std::string(contract::layer::kNames[size_t(layer)])
               : std::to_string(layer);
}

// Buttons point at components, while the rules speak of nodes, so a map from each built object
// back to its index comes first.
void ContractRun::ReadBindings() {
    std::map<const engine::SceneObject*, int> nodeOf;
    for (size_t i = 0; i < built_.size(); ++i) nodeOf[built_[i]] = int(i);
    for (size_t i = 0; i < built_.size(); ++i) {
        for (engine::Button* b : built_[i]->GetAll<engine::Button>()) {
            engine::Component* target = b->onClick.target.get();
            // A button without a target or an operation calls nothing, so it cannot satisfy a rule
            // and is left out.
            if (!target || !b->onClick.operation) continue;
            const engine::ComponentType* type = registry_.Of(*target);
            auto at = nodeOf.find(&target->object());
            // A target outside the built objects is stored as minus one. That matches no rule,
            // because NeedsBinding returns early for negative targets.
            bindings_.push_back({int(i), type ? type->name : std::string(), b->onClick.operation->name,
                                 b->onClick.argument, at == nodeOf.end() ? -1 : at->second});
        }
    }
}

// Climbs the parents until a negative index ends the chain. The node itself counts as within, so a
// screen that is a button also qualifies.
bool ContractRun::IsWithin(int node, int ancestor) const {
    for (int n = node; n >= 0; n = scene_.nodes[size_t(n)].parent)
        if (n == ancestor) return true;
    return false;
}

// Does nothing without a target node. An argument is compared only when one is given, so 0 is a
// real demand and nullopt accepts any value.
void ContractRun::NeedsBinding(int button, int within, std::string_view kind, std::string_view operation,
                               std::optional<int> argument, int target, const std::string& what) {
    if (target < 0 || !Known(kind)) return;
    bool found = std::any_of(bindings_.begin(), bindings_.end(), [&](const Binding& b) {
        // A given button takes precedence over a given screen; with both negative, any place will
        // do.
        bool place = button >= 0 ? b.button == button : within < 0 || IsWithin(b.button, within);
        return place && b.kind == kind && b.operation == operation && b.target == target &&
               (!argument || b.argument == *argument);
    });
    if (found) return;
    std::string call = std::string(kind) + "." + std::string(operation) +
                       (argument ? "(" + std::to_string(*argument) + ")" : std::string()) + " on " +
                       scene_.nodes[size_t(target)].path;
    if (button >= 0)
        Problem(Scene(button), what + " must be bound to " + call);
    else if (within >= 0)
        Problem(Scene(within), "no button here is bound to " + call + " (" + what + ")");
    else
        Problem("no button is bound to " + call + " (" + what + ")");
}

// An object without a Label is passed over.
void ContractRun::NeedsPriceLabel(int node, const std::string& role) {
    auto* label = built_[size_t(node)]->Get<engine::Label>();
    if (!label) return;
    const std::string& text = label->text();
    // Empty text passes, as there is no character to fail, while "12.5" and "-3" do not. The limit
    // of nine digits below keeps the largest price at 999999999, which fits a 32-bit int.
    bool price = std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
    if (!price || text.size() > 9)
        Problem(Scene(node), role + " shows \"" + text + "\"; a price is a whole number, or empty once owned");
}

// Checks that a jump can start from the initial state and from every counted skin state, then that
// the skin numbers have no gaps.
void ContractRun::CheckAnimator(const NodeRef& at) {
    auto* a = built_[size_t(at.node)]->Get<engine::Animator>();
    if (!a) return;
    if (a->states.empty()) {
        Problem(at, "the player's Animator has no states");
        return;
    }
    // An initial state that does not exist is replaced by the first entry of the state table.
    std::string initial = a->states.count(a->initialState) ? a->initialState : a->states.begin()->first;
    // A trigger leads on from a state through that state's own transitions or through those open
    // to any state.
    auto leads = [&](const std::string& state, const std::string& trigger) {
        auto from = a->transitions.find(state);
        return (from != a->transitions.end() && from->second.count(trigger)) || a->anyState.count(trigger);
    };
    const std::string jump(contract::kJumpTrigger), skin(contract::kSkinTriggerPrefix);
    if (!leads(initial, jump)) Problem(at, "the player's Animator has no '" + jump + "' from state '" + initial + "'");
    // Counts up from 1 and stops at the first missing number; skins beyond a gap are left to the
    // loop below.
    for (int i = 1;; ++i) {
        auto to = a->anyState.find(skin + std::to_string(i));
        if (to == a->anyState.end()) break;
        if (!leads(to->second, jump))
            Problem(at, "the player's Animator has no '" + jump + "' from skin state '" + to->second + "'");
    }
    // Each skin trigger needs its predecessor. With skins 1, 2 and 4, the loop above stops at 3,
    // and here 4 is reported because 3 is missing.
    for (auto& [trigger, _] : a->anyState) {
        if (trigger.rfind(skin, 0) != 0) continue;
        std::string number = trigger.substr(skin.size());
        // Rejects an empty suffix before its first character is read, and also "0", "02" and
        // letters. At most six digits keep std::stoi below within range.
        bool counted = !number.empty() && number.size() <= 6 && number[0] != '0' &&
                       std::all_of(number.begin(), number.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
        bool follows = counted && (number == "1" || a->anyState.count(skin + std::to_string(std::stoi(number) - 1)));
        if (!follows)
            Problem(at,
                    "skin trigger '" + trigger + "': skins are counted " + skin + "1, " + skin + "2, ... without gaps");
    }
}

}  // namespace world
