#include "sdk/simulated/OverlayParts.h"

#include "engine/ui/Image.h"

namespace sdk::overlay {

namespace {
// Far larger than any window's reference extents, so it covers them all.
const engine::Vec2 kFullScreen{8 * engine::UiElement::kReferenceWidth, 8 * engine::UiElement::kReferenceHeight};
// Opaque: the device's own screens cover the game, as they do on a phone.
constexpr engine::Color kPanel{0.04f, 0.04f, 0.07f, 1};
}  // namespace

engine::SceneObject& MakeRoot(engine::Engine& engine, std::string name, int order) {
    engine::SceneObject& root = engine.CreateObject(std::move(name));
    auto& panel = root.Add<engine::Image>();
    panel.size = kFullScreen;
    panel.color = kPanel;
    panel.order = order;
    // A press goes to the topmost interactable button under it: this one,
    // bound to nothing, unless it lands on the screen's own controls.
    auto& shield = root.Add<engine::Button>();
    shield.size = kFullScreen;
    shield.color = {0, 0, 0, 0};
    shield.order = order;
    return root;
}

engine::Label& AddLabel(engine::SceneObject& root, std::string name, const LabelSpec& spec, int order) {
    engine::SceneObject& o = root.engine().CreateObject(std::move(name), &root);
    o.SetLocalPosition({spec.position.x, spec.position.y, 0});
    auto& label = o.Add<engine::Label>();
    label.SetText(spec.text);
    label.size = spec.size;
    label.fontSize = spec.fontSize;
    label.align = spec.align;
    label.order = order;
    return label;
}

engine::Button& AddButton(engine::SceneObject& root, std::string name, const ButtonSpec& spec, int order,
                          engine::Component& target, const engine::OperationSpec& operation) {
    engine::SceneObject& o = root.engine().CreateObject(std::move(name), &root);
    o.SetLocalPosition({spec.position.x, spec.position.y, 0});
    auto& button = o.Add<engine::Button>();
    button.caption = spec.caption;
    button.anchor = spec.anchor;
    button.size = spec.size;
    button.order = order;
    button.onClick = {target.RefTo(&target), &operation, 0};
    return button;
}

}  // namespace sdk::overlay
