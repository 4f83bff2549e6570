/*
 * Maps pilot kinds to their names and back, and builds the pilot for a kind.
 */
#include "tools/pilots/Pilot.h"

#include "tools/pilots/BasicPilot.h"
#include "tools/pilots/RulesPilot.h"
#include "tools/pilots/SearchPilot.h"

namespace tools {

namespace {

// Both lookups read this table, so a name found by Find is the one Name gives back.
constexpr std::pair<PilotKind, std::string_view> kNames[] = {{PilotKind::Basic, "basic"},
                                                             {PilotKind::Rules, "rules"},
                                                             {PilotKind::Search, "search"}};

}  // namespace

std::optional<PilotKind> Pilot::Find(std::string_view name) {
    for (const auto& [kind, n] : kNames)
        if (n == name) return kind;
    // The match is exact, case included; an unknown name gives no kind rather than a default.
    return std::nullopt;
}

std::string_view Pilot::Name(PilotKind kind) {
    for (const auto& [k, n] : kNames)
        if (k == kind) return n;
    return "";
}

std::string Pilot::Names() {
    // Written out by hand, so it has to be changed along with kNames.
    return "basic, rules or search";
}

std::unique_ptr<Pilot> Pilot::Make(PilotKind kind, uint64_t seed, std::function<void()> forkedCopy) {
    switch (kind) {
        case PilotKind::Basic: return std::make_unique<BasicPilot>(seed);
        case PilotKind::Rules: return std::make_unique<RulesPilot>(seed);
        // Only the search pilot copies the process, so the other kinds drop forkedCopy.
        case PilotKind::Search: return std::make_unique<SearchPilot>(seed, std::move(forkedCopy));
    }
    return nullptr;
}

}  // namespace tools
