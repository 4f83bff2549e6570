#pragma once

namespace engine {

// The keys the game listens to, by position on the keyboard.
enum class InputKey { A, D, W, S, Left, Right, Up, Down, Backspace, Enter };

// A gamepad's analog sticks, each axis in -1..1 with y up.
enum class PadAxis { LeftX, LeftY, RightX, RightY };

}  // namespace engine
