#pragma once
// The pieces of the full-screen screens that the simulated adapters draw
// themselves (an advert, the leaderboard): a dark panel that also swallows
// presses meant for the controls beneath, labels, and buttons bound to an
// operation of the screen's own behaviour.
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace sdk::overlay {

// The root of a screen drawn above every control of the game's scenes.
engine::SceneObject& MakeRoot(engine::Engine& engine, std::string name, int order);

struct LabelSpec {
    std::string text;
    engine::Vec2 position;
    engine::Vec2 size{900, 60};
    float fontSize = 28;
    std::string align = "center";
};
engine::Label& AddLabel(engine::SceneObject& root, std::string name, const LabelSpec& spec, int order);

struct ButtonSpec {
    std::string caption;
    engine::Vec2 anchor;
    engine::Vec2 position;
    engine::Vec2 size{180, 64};
};
engine::Button& AddButton(engine::SceneObject& root, std::string name, const ButtonSpec& spec, int order,
                          engine::Component& target, const engine::OperationSpec& operation);

// An operation that kind T declares, looked up through a registry of its own,
// so that a screen's button reaches it the same way a scene's buttons do.
template <class T>
const engine::OperationSpec& OperationOf(std::string_view name) {
    static const engine::ComponentRegistry registry = [] {
        engine::ComponentRegistry r;
        r.Add<T>(typeid(T).name());
        return r;
    }();
    const engine::OperationSpec* op = registry.Find(typeid(T))->FindOperation(name);
    return *op;
}

}  // namespace sdk::overlay
