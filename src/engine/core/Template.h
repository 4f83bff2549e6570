#pragma once
// A template: something the engine can build copies of. Scene files provide
// them; tests can build them from a function.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Engine;
class SceneObject;

struct TemplateSource {
    std::string name;
    // Builds the copy's root object (with its children and components) as a
    // root of the running scene. Position and rotation are set by the caller.
    std::function<SceneObject&(Engine&)> build;
};

using Template = std::shared_ptr<const TemplateSource>;

inline Template MakeTemplate(std::string name, std::function<SceneObject&(Engine&)> build) {
    return std::make_shared<TemplateSource>(TemplateSource{std::move(name), std::move(build)});
}

}  // namespace engine
