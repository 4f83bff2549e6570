/*
 * Feeds a replay's lines to the engine, one frame per Drive call. `line_` and `inLine_` mark the
 * next frame to play, while the stick values carry over from line to line. The player is finished
 * after the last line or at the first error, and Drive then does nothing.
 */
#include "tools/ReplayPlayer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/ShortText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "world/WorldContract.h"

namespace tools {

namespace {

namespace contract = world::contract;

void SetStick(engine::Engine& e, std::string_view tag, engine::Vec2 value) {
    auto* o = e.FindWithTag(tag);
    if (auto* stick = o ? o->Get<engine::Joystick>() : nullptr) stick->SetValue(value);
}

}  // namespace

ReplayPlayer::ReplayPlayer(const Replay& replay) : replay_(replay) {
    // The round's first line may leave out a stick that did not change, so the values start from
    // the frame before it.
    if (const auto& round = replay.header.round) {
        left_ = round->left;
        right_ = round->right;
    }
}

// Drive moves on to the following frame, so a frame's time has to be read before its Drive call.
double ReplayPlayer::frameTime() const {
    return finished() ? Replay::kDefaultFrameTime : replay_.lines[line_].frameTime;
}

engine::Button* ReplayPlayer::FindButton(const engine::Engine& engine, const std::string& path) {
    for (engine::SceneObject* o : engine.AllObjects()) {
        if (!o->IsActive()) continue;
        auto* button = o->Get<engine::Button>();
        if (button && o->Path() == path) return button;
    }
    return nullptr;
}

void ReplayPlayer::Drive(engine::Engine& engine) {
    if (finished()) return;
    const Replay::Line& line = replay_.lines[line_];
    bool first = inLine_ == 0;
    uint64_t frame = line.firstFrame + inLine_;
    auto fail = [&](const std::string& why) {
        error_ = replay_.name + " line " + std::to_string(line.fileLine) + ": frame " + std::to_string(frame) + " " +
                 why;
    };
    if (first) {
        // Loaded before the sticks and buttons are looked up, so that they are found in the new
        // scene.
        if (line.scene && !engine.LoadSceneNow(*line.scene))
            return fail("loads scene " + std::to_string(*line.scene) + ", which failed");
        if (line.left) left_ = *line.left;
        if (line.right) right_ = *line.right;
    }
    // Set on every frame, repeats included; a scene without the stick is no error.
    SetStick(engine, contract::tag::JoyStick1, left_);
    SetStick(engine, contract::tag::JoyStick2, right_);
    if (first) {
        for (const std::string& path : line.press) {
            // Looked up just before its own press, since an earlier press may change which buttons
            // are shown.
            engine::Button* button = FindButton(engine, path);
            if (!button)
                return fail("presses '" + engine::ShortText(path) + "', but no shown button in scene " +
                            std::to_string(engine.ActiveSceneIndex()) + " has that path");
            button->Press();
        }
    }
    ++played_;
    // A line with `firstFrame` 10 and `count` 3 plays frames 10, 11 and 12, then the next line
    // starts. A failed frame returns earlier and is not counted.
    if (++inLine_ == line.count) {
        ++line_;
        inLine_ = 0;
    }
}

}  // namespace tools
