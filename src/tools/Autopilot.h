#pragma once
// An input source that plays like a person: it looks at what is on screen
// (where the player, enemies, bullets, coins and boxes are, which screens and
// buttons show) and moves the two on-screen joysticks and presses buttons.
// It never reads or writes game state behind the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"

namespace engine {
class Button;
class Joystick;
}  // namespace engine

namespace game {

class Autopilot {
public:
    explicit Autopilot(uint64_t seed);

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

    engine::Random random_;
    std::vector<std::string> pressed_;
    int screenFrames_ = 0;  // frames the current screen has been showing
    int reviveAttempts_ = 0;
    float lastX_ = 0;
    int stuckFrames_ = 0;
    int jumpHold_ = 0;
    float wanderDir_ = 1;
    int wanderFrames_ = 0;
};

}  // namespace game
