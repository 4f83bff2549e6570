#pragma once
// The layers every scene is built with: their names in the engine, and which
// layers meet in the physics world.
//   bullets never meet bullets; player bullets never meet the player;
//   enemy bullets never meet enemies; enemies do not push each other;
//   coins meet only the player; everything else meets the environment.
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace world {

// Idempotent; run before a scene is built.
void ApplyWorldSetup(engine::Engine& engine);

// The layer of that name, or -1.
int LayerByName(std::string_view name);
// "Default, Environment, ..." for messages.
std::string LayerNameList();

}  // namespace world
