/*
 * Turns what a game binary prints about itself into an identity and holds a recording's header
 * against it. The two parsers yield two kinds of identity: one with simulation and tuning both
 * set, one with neither. IdentityRefusal picks its rule by `simulation` alone and then reads
 * `tuning` unasked, so whoever builds an identity must set both or none.
 */
#include "server/rules/GameIdentity.h"

namespace server {

using nlohmann::json;

std::optional<GameIdentity> GameIdentity::FromSimulationId(const std::string& output) {
    // With exceptions off, text that is not JSON gives a discarded value, which is no object and
    // so ends as nothing.
    json j = json::parse(output, nullptr, false);
    if (!j.is_object() || !j.contains("version") || !j["version"].is_string() || !j.contains("simulation") ||
        !j["simulation"].is_number_integer() || !j.contains("tuning") || !j["tuning"].is_string())
        return std::nullopt;
    return GameIdentity{j["version"].get<std::string>(), j["simulation"].get<int64_t>(),
                        j["tuning"].get<std::string>()};
}

std::optional<GameIdentity> GameIdentity::FromVersionLine(const std::string& output) {
    // "slowmo-arena 0.1.0\n"
    constexpr std::string_view kName = "slowmo-arena ";
    // An output shorter than the name compares unequal, so the substr below starts within the
    // text.
    if (output.compare(0, kName.size(), kName) != 0) return std::nullopt;
    std::string version = output.substr(kName.size());
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    // "slowmo-arena 0.1.0 beta" is refused for its inner space; only a single word counts as a
    // version.
    if (version.empty() || version.find_first_of(" \n") != std::string::npos) return std::nullopt;
    return GameIdentity{version, std::nullopt, std::nullopt};
}

std::string IdentityRefusal(const json& header, const GameIdentity& verifier) {
    auto text = [&](const char* k) -> std::optional<std::string> {
        auto it = header.find(k);
        if (it == header.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    // One of the two keys is enough to count as naming a simulation; a missing partner is then
    // refused below as a mismatch.
    bool namesSimulation = header.contains("simulation") || header.contains("tuning");
    if (verifier.simulation) {
        if (!namesSimulation)
            return "the recording names no simulation and tuning; this verifier replays simulation " +
                   std::to_string(*verifier.simulation) + " only";
        auto simulation = header.find("simulation");
        if (simulation == header.end() || !simulation->is_number_integer() ||
            simulation->get<int64_t>() != *verifier.simulation)
            return "the recording was made by another simulation than this verifier's (" +
                   std::to_string(*verifier.simulation) + ")";
        auto tuning = text("tuning");
        if (!tuning || *tuning != *verifier.tuning)
            return "the recording was played with another tuning than this verifier's (" + *verifier.tuning + ")";
        return {};
    }
    // A game without simulation numbers: its release stands for both.
    if (namesSimulation) return "the recording names a simulation, which this verifier's game does not tell";
    auto version = text("version");
    if (!version) return "the recording names no game version";
    // The header's version comes from the recording and can be long, so the message quotes 32
    // bytes at most.
    if (*version != verifier.version)
        return "the recording was made by version " + version->substr(0, 32) + " and this verifier runs " +
               verifier.version;
    return {};
}

}  // namespace server
