#pragma once
// Records a run's input in the replay format: the header as the run starts,
// then one line per frame with the frame time the engine used, both sticks as
// the input left them and every button pressed. Sticks that did not change
// and the usual 1/60 s frame time are left out of a line.
//
// The file is made in the replay folder at the first recorded frame (a run
// that never starts leaves none), and only the newest recordings are kept.
// Lines are buffered; Finish() writes the rest.
//
// The pause menu's buttons act on the frame loop, not on the game, and are
// not recorded (a replay never pauses); a scene that the loop loads between
// two frames is.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "tools/Replay.h"

namespace game {

class ReplayRecorder {
public:
    static constexpr size_t kKept = 10;

    // Watches every button press from now on.
    ReplayRecorder(std::string folder, Replay::Header header);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // After the frame's input: the sticks and the presses since the last frame.
    void CaptureInput(engine::Engine& engine);
    // At the end of that frame: writes its line.
    void EndFrame(const engine::Engine& engine);
    // Writes what is buffered and closes the file; false when the recording
    // could not be made or written whole (error() says why). Idempotent.
    // A run that raised the stored high score is then also copied to the
    // best run's file, when one is set: the proof of the high score outlives
    // the ten newest.
    bool Finish();
    void KeepBestRunAt(std::string path) { bestRunPath_ = std::move(path); }

    const std::string& path() const { return path_; }  // empty until the first frame
    const std::string& error() const { return error_; }
    uint64_t frames() const { return frames_; }

private:
    bool Open();

    void KeepIfBest();

    std::string folder_;
    std::string bestRunPath_;
    Replay::Header header_;
    std::string path_;
    std::string error_;
    std::ofstream out_;
    bool opened_ = false;
    bool finished_ = false;

    std::vector<std::string> pressed_;  // since the last captured frame
    bool captured_ = false;             // a frame waits for its end
    engine::Vec2 left_{}, right_{};     // as captured this frame
    std::vector<std::string> framePresses_;
    engine::Vec2 writtenLeft_{}, writtenRight_{};  // as the file last said
    int sceneAtEnd_ = -1;                          // after the last recorded frame
    int loadedBetween_ = -1;                       // a scene loaded since then, outside the frames
    uint64_t frames_ = 0;
};

}  // namespace game
