#pragma once
// Registers every component kind a scene file may name: the engine's parts
// and the game's behaviours.
#include "engine/core/Fields.h"

namespace game {

void RegisterEngineComponents(engine::ComponentRegistry& registry);
void RegisterAllComponents(engine::ComponentRegistry& registry);

}  // namespace game
