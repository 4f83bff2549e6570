#pragma once
// The version of the game's simulation: raised by one with every change
// that makes the same input and the same tuning end in another state (a new
// rule, a changed order of draws or of physics steps). A recording names it,
// and a replay refuses another version instead of silently playing out
// otherwise. Changes of look or sound leave it alone.
namespace world {

inline constexpr int kSimulationVersion = 1;

}  // namespace world
