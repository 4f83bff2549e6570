#pragma once
// What drawing needs to be up to date at the end of a frame, kept on game
// time so that slow motion slows it: every animator advances and gives its
// sprite the current frame; every trail records where its object is and drops
// the points older than its `time`; the drawn-only effects age. Runs headless
// too, so that what a test reads off a sprite is what a window would show.
namespace engine {

class Engine;

void UpdateRenderState(Engine& engine);

}  // namespace engine
