#pragma once
// Plays a replay as the run's only input: each frame it sets both sticks to
// the frame's values and presses the frame's buttons by object path; the run
// takes each frame's time from it too.
//
// A press names a shown button; when no shown button has that path the run
// has left the recording's course, and the player stops with a message.
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "tools/Replay.h"

namespace engine {
class Button;
}

namespace tools {

class ReplayPlayer {
public:
    // Keeps a reference: `replay` must outlive the player.
    explicit ReplayPlayer(const Replay& replay);

    // Every frame played, or stopped by a press that found no button.
    bool finished() const { return !error_.empty() || line_ >= replay_.lines.size(); }
    // The real frame time of the next frame.
    double frameTime() const;
    // The input of the next frame; the engine's input hook.
    void Drive(engine::Engine& engine);

    uint64_t framesPlayed() const { return played_; }
    const std::string& error() const { return error_; }

    // The first shown button with this object path, else null.
    static engine::Button* FindButton(const engine::Engine& engine, const std::string& path);

private:
    const Replay& replay_;
    size_t line_ = 0;
    uint64_t inLine_ = 0;  // frames of the current line already played
    engine::Vec2 left_{}, right_{};
    uint64_t played_ = 0;
    std::string error_;
};

}  // namespace tools
