/*
 * Turns the "onClick" object of a button's JSON into a direct reference to a component and one of
 * its operations, then calls that operation on each accepted press. Names are looked up while
 * loading, so a press needs no search and a misspelt name is reported as a load error. One press
 * observer is shared by all buttons.
 */
#include "engine/ui/Button.h"

#include "engine/core/WorldLimits.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

Button::PressObserver& Observer() {
    static Button::PressObserver observer;
    return observer;
}

}  // namespace

void Button::SetPressObserver(PressObserver observer) {
    Observer() = std::move(observer);
}

void Button::Press() {
    // Runs ahead of the checks below, so presses that are refused or have nothing bound are
    // observed too.
    if (Observer()) Observer()(*this);
    // Tested before interactable, so a button with no operation neither counts a refusal nor calls
    // onRefused.
    if (!onClick.operation) return;
    if (!interactable) {
        ++refusedPresses;
        if (onRefused) onRefused();
        return;
    }
    Component* target = onClick.target.get();
    if (!target) return;
    onClick.operation->call(*target, onClick.argument);
}

namespace {

// "onClick": {"target": "<object path>", "component": "<kind>",
//             "operation": "<name>", "argument": <integer>}
// "component" may be left out when one component of the object has the
// operation; "argument" is required by, and only allowed for, operations
// that take an integer.
std::string ParseBinding(Button& button, const nlohmann::json& j, const LoadContext& ctx) {
    // An empty return means success; other returns are the error text. The button is changed only
    // at the end, so a failed parse leaves its old binding in place.
    if (!j.is_object()) return "onClick must be an object with target and operation";
    for (auto& [key, _] : j.items())
        if (key != "target" && key != "component" && key != "operation" && key != "argument")
            return "onClick: unknown key '" + key + "'";
    auto target = j.find("target");
    auto operation = j.find("operation");
    if (target == j.end() || !target->is_string()) return "onClick: 'target' must be an object path";
    if (operation == j.end() || !operation->is_string()) return "onClick: 'operation' must be a name";
    std::string path = target->get<std::string>(), name = operation->get<std::string>();

    ObjectRef object = ctx.Resolve(path);
    if (!object) return "onClick: no object '" + path + "'";

    const ComponentRegistry& registry = ctx.registry();
    // Stays null when no "component" is given, and the search below then accepts a component of
    // any registered kind.
    const ComponentType* wanted = nullptr;
    if (auto kind = j.find("component"); kind != j.end()) {
        if (!kind->is_string() || !(wanted = registry.Find(kind->get<std::string>())))
            return "onClick: unknown component kind " + kind->dump();
    }
    Component* component = nullptr;
    const OperationSpec* spec = nullptr;
    for (auto& c : object->components()) {
        const ComponentType* type = registry.Of(*c);
        if (!type || (wanted && type != wanted)) continue;
        if (const OperationSpec* op = type->FindOperation(name)) {
            // The first match in component order wins, even when a later component has the same
            // operation.
            component = c.get();
            spec = op;
            break;
        }
    }
    if (!spec) {
        std::string where = wanted ? " of " + wanted->name : "";
        return "onClick: object '" + path + "' has no operation '" + name + "'" + where;
    }

    auto argument = j.find("argument");
    if (spec->takesInt && argument == j.end()) return "onClick: operation '" + name + "' needs an integer argument";
    if (!spec->takesInt && argument != j.end()) return "onClick: operation '" + name + "' takes no argument";
    if (argument != j.end() && !argument->is_number_integer()) return "onClick: 'argument' must be a whole number";

    // The operation is kept by pointer, so its OperationSpec must stay in place as long as the
    // button can be pressed. Without an argument 0 is stored, and Press() passes it along
    // regardless.
    button.onClick = {component->RefTo(component), spec, argument != j.end() ? argument->get<int>() : 0};
    return {};
}

}  // namespace

void Button::Declare(Declaration<Button>& d) {
    DeclareElement(d);
    d.Field("interactable", &Button::interactable);
    d.Field("dimmed", &Button::dimmed);
    d.Field("image", &Button::image);
    d.Field("color", &Button::color);
    d.Field("caption", &Button::caption);
    d.Field("fontSize", &Button::fontSize).Size(limits::kLargestFont);
    d.Custom("onClick", ParseBinding);
}

}  // namespace engine
