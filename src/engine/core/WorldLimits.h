#pragma once
// How far, how large and how fast anything in a scene may be, in world
// units. The arenas span about forty units; these leave room for scenery many
// screens wide while keeping every shape well inside what the physics library
// computes soundly in floats (it aborts on a box 1e20 wide, or one whose
// corners round together 1e8 away from its body), and every picture inside
// what a screen can show.
namespace engine::limits {

// Farthest an object's place may lie from the world's origin, along x, y or z.
inline constexpr float kFarthest = 10000;
// Largest scale along an axis, an object's own or with its parents'.
inline constexpr float kLargestScale = 1000;
// Longest side, radius or offset of a shape or a picture before scaling.
inline constexpr float kLongest = 1000;
// Longest side or offset of a shape as the physics gets it, scale included.
inline constexpr float kLongestShape = 10000;
// Fastest a speed set in a scene may be, in units a second.
inline constexpr float kFastest = 1000;
// Fastest a body may be set moving by code, in units a second.
inline constexpr float kFastestBody = 100000;
// The camera's half height: closer than this, one picture pixel covers the
// screen; farther, the arena shrinks to a dot.
inline constexpr float kNearestHalfHeight = 0.5f;
inline constexpr float kFarthestHalfHeight = 1000;
// Largest font size and on-screen element, in the controls' reference pixels
// (the screen is 1280 x 720 of them).
inline constexpr float kLargestFont = 512;
inline constexpr float kLargestElement = 100000;
// Most objects one scene file may hold (the shipped ones hold under 200).
inline constexpr int kMostObjects = 2000;

}  // namespace engine::limits
