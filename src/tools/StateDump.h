#pragma once
// The state a run ended in, as one JSON document for scripts and tests: the
// scene, the frame count and game time, the player (in an arena), the live
// objects counted by tag and every key of the progress store. Keys are in
// sorted order, so two runs that end alike give the same text.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace tools {

class StateDump {
public:
    static nlohmann::json Of(const engine::Engine& engine);
    // The store's part alone, as it stands now. A run's dump takes it again
    // once the scene has ended, so that what the scene's objects store as
    // they go (the coins of a round cut short) is in it.
    static nlohmann::json Store();
    // Writes the document; on failure, false and `error` says why.
    static bool Write(const nlohmann::json& dump, const std::string& path, std::string& error);
};

}  // namespace tools
