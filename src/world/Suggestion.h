#pragma once
// " (did you mean 'SpriteRenderer'?)" for a name that is a slip away from a
// known one, else "". Typos in hand-written scene files are the usual fault.
#include <string>
#include <string_view>
#include <vector>

namespace world {

std::string DidYouMean(std::string_view name, const std::vector<std::string>& known);

}  // namespace world
