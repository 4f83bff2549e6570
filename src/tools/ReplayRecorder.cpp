#include "tools/ReplayRecorder.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include "engine/core/portable/Bits.h"
#include "engine/core/portable/Charconv.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "tools/ReplayFolder.h"
#include "world/WorldContract.h"

namespace game {

namespace {

namespace contract = core::contract;

// The tag of the pause overlay's object, whose buttons pause and resume the
// frame loop.
constexpr std::string_view kPauseMenuTag = "PauseMenu";

bool SameBits(engine::Vec2 a, engine::Vec2 b) {
    return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
}

// The shortest text that reads back as exactly this float, sign of zero
// included: a stick at -0 aims differently from one at +0.
std::string FloatText(float v) {
    if (v == 0) return std::signbit(v) ? "-0.0" : "0";
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, v).ptr;
    // Readers parse numbers as doubles; the rare text that would round
    // differently that way is written as the exact double instead.
    double back = 0;
    std::from_chars(text, end, back);
    if (std::bit_cast<uint32_t>(float(back)) != std::bit_cast<uint32_t>(v))
        end = std::to_chars(text, text + sizeof text, double(v)).ptr;
    return std::string(text, end);
}

std::string DoubleText(double v) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::string StickText(engine::Vec2 v) {
    return "[" + FloatText(v.x) + "," + FloatText(v.y) + "]";
}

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
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error_ = "the recording '" + path_ + "' cannot be made";
        return false;
    }
    nlohmann::ordered_json head;
    head["format"] = Replay::kFormat;
    head["version"] = header_.version;
    head["seed"] = header_.seed;
    head["scene"] = header_.scene;
    nlohmann::ordered_json store = nlohmann::ordered_json::object();
    for (const auto& [key, value] : header_.store)
        std::visit([&, &key = key](const auto& v) { store[key] = v; }, value);
    head["store"] = std::move(store);
    out_ << JsonText(head) << '\n';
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
    framePresses_ = std::move(pressed_);
    pressed_.clear();
    captured_ = true;
}

void ReplayRecorder::EndFrame(const engine::Engine& engine) {
    if (!captured_ || finished_) return;
    captured_ = false;
    if (!opened_ && !Open()) return;
    if (!out_.is_open()) return;
    sceneAtEnd_ = engine.ActiveSceneIndex();
    std::string line = "{\"f\":" + std::to_string(++frames_);
    if (loadedBetween_ >= 0) line += ",\"scene\":" + std::to_string(loadedBetween_);
    if (double dt = engine.RealFrameTime();
        std::bit_cast<uint64_t>(dt) != std::bit_cast<uint64_t>(Replay::kDefaultFrameTime))
        line += ",\"dt\":" + DoubleText(dt);
    if (!SameBits(left_, writtenLeft_)) line += ",\"l\":" + StickText(left_);
    if (!SameBits(right_, writtenRight_)) line += ",\"r\":" + StickText(right_);
    writtenLeft_ = left_;
    writtenRight_ = right_;
    if (!framePresses_.empty()) line += ",\"press\":" + JsonText(nlohmann::ordered_json(framePresses_));
    framePresses_.clear();
    out_ << line << "}\n";
}

bool ReplayRecorder::Finish() {
    if (finished_) return error_.empty();
    finished_ = true;
    engine::Button::SetPressObserver({});
    if (out_.is_open()) {
        out_.flush();
        if (!out_) error_ = "the recording '" + path_ + "' could not be written whole";
        out_.close();
        if (error_.empty()) KeepIfBest();
    }
    return error_.empty();
}

void ReplayRecorder::KeepIfBest() {
    if (bestRunPath_.empty()) return;
    int32_t before = 0;
    if (auto it = header_.store.find(contract::key::HighScore); it != header_.store.end())
        if (auto* number = std::get_if<int32_t>(&it->second)) before = *number;
    if (core::ProgressStore::ReadInt(contract::key::HighScore) <= before) return;
    // Copied beside and renamed over, so that a crash leaves the old best or the new, never half of one.
    std::error_code ec;
    std::string temporary = bestRunPath_ + ".new";
    std::filesystem::copy_file(path_, temporary, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(temporary, bestRunPath_, ec);
    if (ec) engine::Log::Write("The best run's recording cannot be kept at '" + bestRunPath_ + "': " + ec.message());
}

}  // namespace game
