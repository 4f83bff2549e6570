#pragma once
// The name a damaged file is moved to, so that it is kept, never overwritten:
// "<path>.<suffix>-<YYYYmmdd-HHMMSS>", with "-2", "-3"... when that is taken.
#include <string>
#include <string_view>

namespace engine::storage {

std::string AsideName(const std::string& path, std::string_view suffix);

}  // namespace engine::storage
