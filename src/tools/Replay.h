#pragma once
// A run's input as a file of JSON lines (docs/replay-format.md): a header with
// the seed, the start scene and the progress store as the run found it, then
// the frames, each with its real frame time, both sticks and the buttons
// pressed. Recordings and hand-written scripts share the format.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "world/ProgressStore.h"

namespace tools {

class Replay {
public:
    static constexpr int kFormat = 1;
    // The frame time of a frame line without "dt".
    static constexpr double kDefaultFrameTime = 1.0 / 60.0;

    using Store = std::map<std::string, world::ProgressStore::Value, std::less<>>;

    // A recording that starts at a round's start, not at the run's: what
    // the earlier rounds left behind, so that the round plays as it did.
    struct RoundStart {
        uint64_t frame = 0;  // the run's frames before the round's first
        engine::Engine::CarriedState engine;
        engine::Vec2 left{}, right{};  // the sticks as the frame before left them
        // The advert network's carried state (AdNetwork::CarriedState) when
        // the run has one; checked as it is put back.
        nlohmann::json ads;
    };

    struct Header {
        std::string version;  // of the game that wrote it; may be empty
        uint64_t seed = 0;
        int scene = 0;  // 0 the menu, else the arena the run started in
        Store store;    // every key of the progress store at the start
        // The advert network's recipe (SimulatedAdNetwork::ReplayRecipe),
        // checked as the file is read; null: adverts never fill.
        nlohmann::json ads;
        // What the run was played with: the tuning table's hash and the
        // simulation's version. Left out by older recordings and scripts.
        std::string tuning;
        std::optional<int> simulation;
        // Set: `scene` is the round's arena, loaded at once with `store`
        // and the carried state; the frames count on from `round->frame`.
        std::optional<RoundStart> round;
    };

    // The header line as the recorder writes it.
    static std::string HeaderText(const Header& header);

    // One frame line, held for `count` frames (its "repeat").
    struct Line {
        int fileLine = 0;  // for messages
        uint64_t firstFrame = 1;
        uint64_t count = 1;
        double frameTime = kDefaultFrameTime;
        // A scene loaded between the frames before this one (the pause
        // menu's way out); loaded again before the line's first frame.
        std::optional<int> scene;
        // A stick the line leaves out keeps its value of the line before.
        std::optional<engine::Vec2> left, right;
        std::vector<std::string> press;  // on the line's first frame only
    };

    std::string name;  // the file, for messages
    Header header;
    std::vector<Line> lines;

    uint64_t FrameCount() const;

    // Reads the whole file before anything plays, so that a fault anywhere
    // stops the run before it starts. On a fault: nothing, and `error` says
    // "<name> line <n>: <why>".
    static std::optional<Replay> Read(std::string_view file, const std::string& name, std::string& error);
    static std::optional<Replay> Load(const std::string& path, std::string& error);
};

}  // namespace tools
