#pragma once
// What the shop and the revive offer say when they refuse a press.
#include <string>

namespace game::refusal {

inline std::string NotEnoughCoins(int missing) {
    return "Not Enough Coins: " + std::to_string(missing) + " More";
}

// The starting health a loadout still leaves; a choice must leave some.
inline std::string NotEnoughHealth(int left) {
    return "Not Enough Health: " + std::to_string(left) + " HP Left";
}

// Pressing what is already the player's.
inline const char* const kAlreadyBought = "Already Bought";
inline const char* const kAlreadyOwned = "Already Owned";  // the starting pistol, never bought
inline const char* const kAlreadyChosen = "Already Chosen";

}  // namespace game::refusal
