#include "tools/ReplayRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include "engine/core/portable/Bits.h"
#include "engine/core/portable/Charconv.h"

#include <nlohmann/json.hpp>

#include "engine/core/FileCopy.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "sdk/AdNetwork.h"
#include "tools/ReplayFolder.h"
#include "world/WorldContract.h"

namespace tools {

namespace {

namespace contract = world::contract;

// The tag of the pause overlay's object, whose buttons pause and resume the
// frame loop.
constexpr std::string_view kPauseMenuTag = "PauseMenu";

// Lines are written to the file in pieces of about this size.
constexpr size_t kWriteBytes = 64 * 1024;

// Compares bits because == holds -0 and +0 equal, and a stick that changed only its sign would
// then be left out of the file.
bool SameBits(engine::Vec2 a, engine::Vec2 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

// The shortest text that reads back as exactly this float, sign of zero
// included: a stick at -0 aims differently from one at +0. Appended where
// the line is made: nothing allocated for the few numbers of each frame.
void AppendFloat(std::string& out, float v) {
    if (v == 0) {
        out += std::signbit(v) ? "-0.0" : "0";
        return;
    }
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, v).ptr;
    // Readers parse numbers as doubles; the rare text that would round
    // differently that way is written as the exact double instead.
    double back = 0;
    std::from_chars(text, end, back);
    if (std::bit_cast<uint32_t>(float(back)) != std::bit_cast<uint32_t>(v))
        end = std::to_chars(text, text + sizeof text, double(v)).ptr;
    out.append(text, end);
}

void AppendDouble(std::string& out, double v) {
    char text[64];
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

void AppendInteger(std::string& out, uint64_t v) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

void AppendStick(std::string& out, engine::Vec2 v) {
    out += '[';
    AppendFloat(out, v.x);
    out += ',';
    AppendFloat(out, v.y);
    out += ']';
}

// Compact output keeps the value on one line, which the line-per-frame format needs. Invalid UTF-8
// in a path or a stored text is replaced instead of throwing in the middle of a run.
std::string JsonText(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

engine::Vec2 StickValue(engine::Engine& e, std::string_view tag, engine::Vec2 otherwise) {
    auto* o = e.FindWithTag(tag);
    auto* stick = o ? o->Get<engine::Joystick>() : nullptr;
    return stick ? stick->value() : otherwise;
}

}  // namespace

ReplayRecorder::ReplayRecorder(std::string folder, Replay::Header header)
    : folder_(std::move(folder)), header_(std::move(header)) {
    // A button without a target is still recorded; only a target on the pause overlay's object is
    // skipped.
    engine::Button::SetPressObserver([this](engine::Button& b) {
        engine::Component* target = b.onClick.target.get();
        if (target && target->object().tag() == kPauseMenuTag) return;
        pressed_.push_back(b.object().Path());
    });
}

ReplayRecorder::~ReplayRecorder() {
    Finish();
}

bool ReplayRecorder::Open() {
    opened_ = true;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        error_ = "the replay folder '" + folder_ + "' cannot be made: " + ec.message();
        return false;
    }
    path_ = ReplayFolder::NewRecordingPath(folder_).string();
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "the recording '" + path_ + "' cannot be made: " + std::strerror(errno);
        path_.clear();
        return false;
    }
    Write(Replay::HeaderText(header_) + '\n');
    // The new file counts among the kept ones.
    if (std::string why = ReplayFolder::KeepNewest(folder_, kKept); !why.empty()) engine::Log::Write(why);
    return true;
}

void ReplayRecorder::CaptureInput(engine::Engine& engine) {
    if (finished_) return;
    // A stick that is not in the scene keeps the value the file holds, as a
    // replay keeps it.
    left_ = StickValue(engine, contract::tag::JoyStick1, writtenLeft_);
    right_ = StickValue(engine, contract::tag::JoyStick2, writtenRight_);
    loadedBetween_ = sceneAtEnd_ >= 0 && engine.ActiveSceneIndex() != sceneAtEnd_ ? engine.ActiveSceneIndex() : -1;
    // A load between frames is played from its frame's line: the round
    // begun before it still leads here.
    loadsSeen_ = engine.SceneLoads();
    framePresses_ = std::move(pressed_);
    pressed_.clear();
    captured_ = true;
}

void ReplayRecorder::EndFrame(const engine::Engine& engine) {
    if (!captured_ || finished_) return;
    captured_ = false;
    ++frames_;
    if (!opened_ && !Open()) return;
    if (fd_ < 0) return;
    sceneAtEnd_ = engine.ActiveSceneIndex();
    // The line goes straight into the buffer.
    std::string& line = buffer_;
    line += "{\"f\":";
    AppendInteger(line, frames_);
    if (loadedBetween_ >= 0) {
        line += ",\"scene\":";
        AppendInteger(line, uint64_t(loadedBetween_));
    }
    if (double dt = engine.RealFrameTime();
        std::bit_cast<uint64_t>(dt) != std::bit_cast<uint64_t>(Replay::kDefaultFrameTime)) {
        line += ",\"dt\":";
        AppendDouble(line, dt);
    }
    if (!SameBits(left_, writtenLeft_)) {
        line += ",\"l\":";
        AppendStick(line, left_);
    }
    if (!SameBits(right_, writtenRight_)) {
        line += ",\"r\":";
        AppendStick(line, right_);
    }
    writtenLeft_ = left_;
    writtenRight_ = right_;
    if (!framePresses_.empty()) line += ",\"press\":" + JsonText(nlohmann::ordered_json(framePresses_));
    framePresses_.clear();
    line += "}\n";
    if (buffer_.size() >= kWriteBytes) Flush();
    NoteRoundStart(engine);
    // The frame that raised the high score (a round's results) is the last
    // its proof needs: the file up to here is kept as the best run.
    if (!bestRunPath_.empty() && world::ProgressStore::ReadInt(contract::key::HighScore) > bestKept_) {
        Flush();
        if (fd_ >= 0 && KeepIfBest(bestKept_, roundStart_, roundStartBytes_) && bestRunKept_)
            bestRunKept_(bestKept_, bestRunPath_);
    }
}

void ReplayRecorder::NoteRoundStart(const engine::Engine& engine) {
    uint64_t loads = engine.SceneLoads();
    bool arenaLoaded = loadsSeen_ && loads != *loadsSeen_ && engine.ActiveSceneIndex() != 0;
    loadsSeen_ = loads;
    if (!arenaLoaded || bestRunPath_.empty()) return;
    // Bodies that outlived the old scene would be missing from the round's own start.
    if (!engine.StateAtLastLoad().physics) return;
    // So would an advert on screen: the round before stays the start.
    nlohmann::json ads;
    if (!header_.ads.is_null() && (ads = sdk::CurrentAdNetwork()->CarriedState()).is_null()) return;
    Replay::Header round = header_;
    round.scene = engine.ActiveSceneIndex();
    round.store = world::ProgressStore::Snapshot();
    round.round = Replay::RoundStart{frames_, engine.StateAtLastLoad(), writtenLeft_, writtenRight_, std::move(ads)};
    roundStart_ = std::move(round);
    roundStartBytes_ = keptBytes_ + buffer_.size();
}

void ReplayRecorder::Write(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kWriteBytes) Flush();
}

void ReplayRecorder::Flush() {
    if (fd_ < 0 || buffer_.empty()) return;
    size_t done = 0;
    int failure = 0;
    while (done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    // Only whole lines count; the piece of a line after them is cut off.
    size_t whole = done == 0 ? 0 : buffer_.rfind('\n', done - 1) + 1;
    keptLines_ += uint64_t(std::count(buffer_.begin(), buffer_.begin() + long(whole), '\n'));
    keptBytes_ += whole;
    buffer_.clear();
    if (failure == 0) return;
    if (::ftruncate(fd_, off_t(keptBytes_)) != 0) keptLines_ = 0;
    error_ = "writing '" + path_ + "' stopped: " + std::strerror(failure);
    ::close(fd_);
    fd_ = -1;
}

bool ReplayRecorder::Finish() {
    if (finished_) return error_.empty();
    finished_ = true;
    engine::Button::SetPressObserver({});
    if (fd_ >= 0) {
        Flush();
        if (fd_ >= 0 && ::close(fd_) != 0) {
            error_ = "the recording '" + path_ + "' could not be written whole: " + std::strerror(errno);
            keptLines_ = 0;
        }
        fd_ = -1;
        // The whole run replaces the copy made at its best round's end, while
        // no round has begun since.
        bool sameRound = !bestRoundStart_ ||
                         (roundStart_ && roundStart_->round->frame == bestRoundStart_->round->frame);
        if (error_.empty() && sameRound) KeepIfBest(startBest_, bestRoundStart_, bestRoundStartBytes_);
    }
    // A file without a frame to play is no recording.
    if (!path_.empty() && keptFrames() == 0 && !error_.empty()) {
        ::unlink(path_.c_str());
        path_.clear();
    }
    return error_.empty();
}

void ReplayRecorder::KeepBestRunAt(std::string path, BestRunKept kept) {
    bestRunPath_ = std::move(path);
    bestRunKept_ = std::move(kept);
    startBest_ = 0;
    if (auto it = header_.store.find(world::contract::key::HighScore); it != header_.store.end())
        if (auto* number = std::get_if<int32_t>(&it->second)) startBest_ = *number;
    bestKept_ = startBest_;
}

bool ReplayRecorder::KeepIfBest(int32_t above, std::optional<Replay::Header> from, uint64_t fromBytes) {
    if (bestRunPath_.empty() || path_.empty()) return false;
    int32_t best = world::ProgressStore::ReadInt(world::contract::key::HighScore);
    if (best <= above) return false;
    // Copied beside and renamed over, so that a crash leaves the old best or the new, never half of one.
    std::error_code ec;
    std::string temporary = bestRunPath_ + ".new";
    if (from) {
        if (!CopyFromRoundStart(*from, fromBytes, temporary)) ec = std::make_error_code(std::errc::io_error);
    } else {
        engine::CopyFileBytes(path_, temporary, ec, true);
    }
    if (!ec) std::filesystem::rename(temporary, bestRunPath_, ec);
    if (ec) {
        engine::Log::Write("The best run's recording cannot be kept at '" + bestRunPath_ + "': " + ec.message());
        return false;
    }
    bestKept_ = best;
    if (from) {
        bestRoundStart_ = std::move(from);
        bestRoundStartBytes_ = fromBytes;
    }
    return true;
}

// The round's header, then the recording's lines from the round's first
// frame. Plain descriptors: the browser build carries no stream code.
bool ReplayRecorder::CopyFromRoundStart(const Replay::Header& from, uint64_t start, const std::string& to) {
    int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    std::string head = Replay::HeaderText(from) + "\n";
    bool ok = engine::WriteAll(out, head.data(), head.size());
    std::vector<char> piece(kWriteBytes);
    // Every kept byte from the round's start must arrive: a short file is a failed copy.
    for (uint64_t at = start; ok && at < keptBytes_;) {
        ssize_t got = ::pread(in, piece.data(), size_t(std::min<uint64_t>(keptBytes_ - at, piece.size())), off_t(at));
        if (got < 0 && errno == EINTR) continue;
        ok = got > 0 && engine::WriteAll(out, piece.data(), size_t(got));
        at += uint64_t(got > 0 ? got : 0);
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
}

}  // namespace tools
