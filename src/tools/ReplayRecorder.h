#pragma once
// Records a run's input in the replay format: the header as the run starts,
// then one line per frame with the frame time the engine used, both sticks as
// the input left them and every button pressed. Sticks that did not change
// and the usual 1/60 s frame time are left out of a line.
//
// The file is made in the replay folder at the first recorded frame (a run
// that never starts leaves none), and only the newest recordings are kept.
// Lines are buffered and written in large pieces; Finish() writes the rest.
// When a write fails (a full disk), the file is cut back to its last whole
// line, so that what was kept still plays, and nothing more is written; a
// file that kept no frame is removed.
//
// The pause menu's buttons act on the frame loop, not on the game, and are
// not recorded (a replay never pauses); a scene that the loop loads between
// two frames is.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "tools/Replay.h"

namespace tools {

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
    // Where the best run is kept. It is also kept at the end of each frame
    // that raised the stored high score (the round's results), the
    // recording up to that frame, and then `kept` is told.
    using BestRunKept = std::function<void(int32_t highScore, const std::string& path)>;
    void KeepBestRunAt(std::string path, BestRunKept kept = {});

    // Empty until the first frame, and again when the file kept no frame.
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    uint64_t frames() const { return frames_; }                                  // the frames played
    uint64_t keptFrames() const { return keptLines_ > 0 ? keptLines_ - 1 : 0; }  // the frames the file holds

private:
    bool Open();
    void Write(std::string_view text);
    // Writes what is buffered; on a failure keeps the whole lines that
    // reached the file and stops recording.
    void Flush();
    // At the end of a frame that loaded an arena: notes the round's start.
    void NoteRoundStart(const engine::Engine& engine);

    // Copies the file as written so far when the stored high score is above
    // `above`, from the round `from` whose frames begin at byte `fromBytes`
    // (from the run's start when it is empty);
    // true when it did.
    bool KeepIfBest(int32_t above, std::optional<Replay::Header> from, uint64_t fromBytes);
    bool CopyFromRoundStart(const Replay::Header& from, uint64_t start, const std::string& to);

    std::string folder_;
    std::string bestRunPath_;
    BestRunKept bestRunKept_;
    int32_t startBest_ = 0;  // the stored high score as the run started
    int32_t bestKept_ = 0;   // the high score whose run the file holds
    Replay::Header header_;
    std::string path_;
    std::string error_;
    int fd_ = -1;
    std::string buffer_;
    uint64_t keptBytes_ = 0;  // whole lines in the file
    uint64_t keptLines_ = 0;  // the header's among them
    bool opened_ = false;
    bool finished_ = false;

    std::vector<std::string> pressed_;  // since the last captured frame
    bool captured_ = false;             // a frame waits for its end
    engine::Vec2 left_{}, right_{};     // as captured this frame
    std::vector<std::string> framePresses_;
    engine::Vec2 writtenLeft_{}, writtenRight_{};  // as the file last said
    int sceneAtEnd_ = -1;                          // after the last recorded frame
    // The best run's copy starts at its round's start, so that a long
    // session's best stays short: the header of the last round begun (the
    // store and what the engine carried as its arena loaded) and where its
    // frames begin in the file.
    std::optional<uint64_t> loadsSeen_;
    std::optional<Replay::Header> roundStart_;
    uint64_t roundStartBytes_ = 0;
    std::optional<Replay::Header> bestRoundStart_;  // the round of the copy kept
    uint64_t bestRoundStartBytes_ = 0;
    int loadedBetween_ = -1;  // a scene loaded since then, outside the frames
    uint64_t frames_ = 0;
};

}  // namespace tools
