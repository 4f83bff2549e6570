#pragma once
// What steers the player in an arena for the autopilot: the two on-screen
// joysticks, frame by frame. The autopilot itself handles the screens around
// the play (menus, adverts, the revive offer, the results).
//
// The ladder, weakest first: "basic" reacts to what it sees; "rules" plans
// its way along the floors, reads threats and its own loadout; "search"
// tries short plans on copies of the game and plays the best of them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace tools {

struct Sticks {
    engine::Vec2 left{};   // run (x), jump (y > 0.5), slow motion (y < -0.5)
    engine::Vec2 right{};  // aim; past half-way it fires
};

enum class PilotKind { Basic, Rules, Search };

class Pilot {
public:
    virtual ~Pilot() = default;
    // The sticks for this frame of play.
    virtual Sticks Steer(engine::Engine& engine) = 0;

    static std::optional<PilotKind> Find(std::string_view name);
    static std::string_view Name(PilotKind kind);
    // "basic, rules or search", for messages and the help.
    static std::string Names();
    // `forkedCopy` runs in each copy of the process that a search pilot makes,
    // before it plays on: whatever the copy must leave alone (the store's file,
    // the recording, the log) is let go there.
    static std::unique_ptr<Pilot> Make(PilotKind kind, uint64_t seed, std::function<void()> forkedCopy = {});
};

}  // namespace tools
