#pragma once
// Whether a recording's start store is one the game itself could have made:
// known keys of the right kinds, power-ups within the health budget, and the
// worn weapon and skin among those bought. Coins and the high score are
// claimed by the client; no rule can prove them.
#include <string>

#include <nlohmann/json.hpp>

namespace server {

// Empty when the store keeps the rules; else the first rule it breaks.
std::string StartStoreRefusal(const nlohmann::json& store);

}  // namespace server
