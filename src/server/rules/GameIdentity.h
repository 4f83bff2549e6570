#pragma once
// Which simulation a game binary runs, and which a recording was made by.
// A replay proves a score only on the simulation and tuning that made it.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace server {

struct GameIdentity {
    std::string version;                // the game's release
    std::optional<int64_t> simulation;  // the simulation's own number, when the game names one
    std::optional<std::string> tuning;  // the tuning tables' hash, hexadecimal

    // From the game's "--simulation-id" answer, or its "--version" line when
    // it has no such switch. Nothing when neither reads.
    static std::optional<GameIdentity> FromSimulationId(const std::string& output);
    static std::optional<GameIdentity> FromVersionLine(const std::string& output);
};

// Empty when a recording with this header may be replayed by `verifier`;
// else why not.
std::string IdentityRefusal(const nlohmann::json& header, const GameIdentity& verifier);

}  // namespace server
