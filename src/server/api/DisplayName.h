#pragma once
// The checks a display name passes before other players see it.
#include <string>
#include <string_view>

namespace server {

inline constexpr size_t kNameMaxCharacters = 20;

// Empty when `name` may be shown; else the reason it is refused.
std::string DisplayNameRefusal(std::string_view name);

}  // namespace server
