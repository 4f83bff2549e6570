#pragma once
// A picture by name. The render layer turns names into textures; headless code
// only compares and stores them.
#include <string>

namespace engine {

struct Picture {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const Picture&) const = default;
};

}  // namespace engine
