#pragma once
// An input source that plays like a person: it looks at what is on screen
// (where the player, enemies, bullets, coins and boxes are, which screens and
// buttons show) and moves the two on-screen joysticks and presses buttons.
// Its pilot (tools/pilots) steers in the arenas.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "tools/pilots/Pilot.h"

namespace engine {
class Button;
class Joystick;
}  // namespace engine

namespace tools {

class Autopilot {
public:
    // `forkedCopy`: see Pilot::Make.
    explicit Autopilot(uint64_t seed, PilotKind kind = PilotKind::Basic, std::function<void()> forkedCopy = {});
    ~Autopilot();

    // One frame of input: sets both joysticks, may press one button.
    void Drive(engine::Engine& engine);

    // Whether it goes back to the menu after a round (else it restarts).
    bool preferMenuAfterRound = false;
    // Path of each button pressed, for the record.
    const std::vector<std::string>& pressed() const { return pressed_; }

private:
    bool WatchAdvert(engine::Engine& engine);
    void DriveMenu(engine::Engine& engine);
    void DriveArena(engine::Engine& engine);
    bool PressOnScreen(engine::Engine& engine, std::string_view screenTag, std::string_view operation);
    void Press(engine::Button& button);

    std::unique_ptr<Pilot> pilot_;
    std::vector<std::string> pressed_;
    int screenFrames_ = 0;  // frames the current screen has been showing
    int reviveAttempts_ = 0;
};

}  // namespace tools
