/*
 * Reads and checks recorded runs kept as one JSON object per line, a header first and then the
 * frames, and writes the header's text. Load fetches the file and passes it to Read, which splits
 * it into lines, parses each one and gives it to ReadHeader or ReadFrame. Those lean on small
 * readers that answer with an empty text or a reason, and the first reason ends the reading with
 * the file's name and line number. HeaderText is the other direction: what it writes has to
 * satisfy ReadHeader and ReadRound, so their keys must change together.
 */
#include "tools/Replay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/JsonDepth.h"
#include "engine/core/JsonKeysOnce.h"
#include "engine/core/ShortText.h"
#include "sdk/simulated/SimulatedAdNetwork.h"
#include "world/RegularFile.h"
#include "world/SceneLibrary.h"

namespace tools {

namespace {

using nlohmann::json;

// Past this a hand-written "repeat" is surely a slip; it also keeps frame
// numbers far from overflowing.
constexpr uint64_t kMaxRepeat = 100'000'000;

// Far above a recording of a long round with a large store.
constexpr size_t kMaxFileBytes = size_t(256) << 20;

// An empty line counts as blank too, since the search finds nothing in it either.
bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Each reader returns an empty text, or why the value cannot be used.
std::string ReadWhole(const json& j, const char* key, uint64_t low, uint64_t high, uint64_t& out) {
    // The type is tested first, so the get calls only see whole numbers. The parser marks a number
    // as unsigned only when it is written without sign, fraction or exponent, so -1 and 3.0 are
    // both refused.
    if (!j.is_number_unsigned() || j.get<uint64_t>() < low || j.get<uint64_t>() > high)
        return std::string("\"") + key + "\" must be a whole number from " + std::to_string(low) + " to " +
               std::to_string(high);
    out = j.get<uint64_t>();
    return {};
}

// `out` is set only when the whole pair is good; callers can take an engaged optional as a valid
// stick.
std::string ReadStick(const json& j, const char* key, std::optional<engine::Vec2>& out) {
    std::string why = std::string("\"") + key + "\" must be [horizontal, vertical], each from -1 to 1";
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return why;
    double h = j[0].get<double>(), v = j[1].get<double>();
    // Written as "not within" rather than "greater than", so that a NaN, which fails each
    // comparison, would be refused as well.
    if (!(std::fabs(h) <= 1) || !(std::fabs(v) <= 1)) return why;
    out = engine::Vec2{float(h), float(v)};
    return {};
}

std::string ReadNumber(const json& j, const char* key, double& out) {
    if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() < 0)
        return std::string("\"round\" \"") + key + "\" must be a number from 0";
    out = j.get<double>();
    return {};
}

// Past any pool a round of this game fills: a cap on what a header makes us allocate.
constexpr uint64_t kMaxPhysicsNodes = 1u << 20;

// Expands the runs into the pool's list of free nodes, in order, and then checks that the list is
// a permutation of 0 to n - 1. For example [[8, 8], [0, 8]] becomes 8 to 15 followed by 0 to 7: 16
// nodes, each present once. The order matters as much as the set, so nothing here may sort it.
std::string ReadPhysics(const json& j, engine::PhysicsWorld::CarriedState& physics) {
    const std::string why =
        "\"round\" \"physics\" must be {\"nodes\": [[first id, how many], ...] with each node of the pool once, "
        "\"lastStepRate\": a number from 0}";
    // Exactly two keys with both names present leaves no room for an unknown third one.
    if (!j.is_object() || j.size() != 2 || !j.contains("nodes") || !j.contains("lastStepRate")) return why;
    const json& rate = j["lastStepRate"];
    if (!rate.is_number() || !(rate.get<double>() >= 0) || rate.get<double>() > 1e9) return why;
    physics.lastStepRate = rate.get<float>();
    const json& runs = j["nodes"];
    if (!runs.is_array()) return why;
    for (const json& run : runs) {
        if (!run.is_array() || run.size() != 2 || !run[0].is_number_unsigned() || !run[1].is_number_unsigned())
            return why;
        uint64_t first = run[0].get<uint64_t>(), count = run[1].get<uint64_t>();
        if (count == 0 || first + count > kMaxPhysicsNodes || physics.freeNodes.size() + count > kMaxPhysicsNodes)
            return why;
        for (uint64_t k = 0; k < count; ++k) physics.freeNodes.push_back(int32_t(first + k));
    }
    // With n entries, each below n and none seen twice, every id from 0 to n - 1 must occur. A gap
    // therefore shows up as an id that is too large: 0, 1, 3 fails because 3 is not below 3.
    std::vector<bool> seen(physics.freeNodes.size(), false);
    for (int32_t node : physics.freeNodes) {
        // A negative id turns into a huge size_t and fails the first test, before it could index
        // `seen`.
        if (size_t(node) >= seen.size() || seen[size_t(node)]) return why;
        seen[size_t(node)] = true;
    }
    if (physics.freeNodes.size() < 16) return why;
    return {};
}

// Checks that all required keys are there, then reads each value into `round`. A failure can leave
// `round` half filled; that does no harm as long as the caller drops it, as Read does by returning
// no replay.
std::string ReadRound(const json& j, Replay::RoundStart& round) {
    if (!j.is_object()) return "\"round\" must be an object of the round's start";
    // "ads" is not in this list because it is optional here; ReadHeader later checks it against
    // the header's own "ads".
    constexpr const char* kKeys[] = {"frame",        "random",       "gameTime",       "physicsTime", "frameCount",
                                     "physicsSteps", "lastObjectId", "lastRemovalSeq", "l",           "r",
                                     "physics"};
    for (const char* key : kKeys)
        if (!j.contains(key)) return std::string("\"round\" has no \"") + key + "\"";
    auto& e = round.engine;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (auto& [key, value] : j.items()) {
        std::string why;
        std::optional<engine::Vec2> stick;
        if (key == "frame") {
            why = ReadWhole(value, "round frame", 0, kMax, round.frame);
        } else if (key == "random") {
            // The generator itself judges the text: SetState is called only for a string, and its
            // false becomes the reason.
            if (!value.is_string() || !e.random.SetState(value.get<std::string>()))
                why = "\"round\" \"random\" must be the random generator's state, a text";
        } else if (key == "gameTime") {
            why = ReadNumber(value, "gameTime", e.gameTime);
        } else if (key == "physicsTime") {
            why = ReadNumber(value, "physicsTime", e.physicsTime);
        } else if (key == "frameCount") {
            why = ReadWhole(value, "round frameCount", 0, kMax, e.frameCount);
        } else if (key == "physicsSteps") {
            why = ReadWhole(value, "round physicsSteps", 0, kMax, e.physicsSteps);
        } else if (key == "lastObjectId") {
            why = ReadWhole(value, "round lastObjectId", 0, kMax, e.lastObjectId);
        } else if (key == "lastRemovalSeq") {
            why = ReadWhole(value, "round lastRemovalSeq", 0, kMax, e.lastRemovalSeq);
        } else if (key == "l") {
            // Read through a local optional because the round's own stick is a plain value; it is
            // assigned only when the reader accepted the pair.
            why = ReadStick(value, "round l", stick);
            if (stick) round.left = *stick;
        } else if (key == "r") {
            why = ReadStick(value, "round r", stick);
            if (stick) round.right = *stick;
        } else if (key == "physics") {
            // emplace creates an empty state for ReadPhysics to fill, so its appended nodes start
            // from an empty list.
            why = ReadPhysics(value, e.physics.emplace());
        } else if (key == "ads") {
            if (!value.is_object()) why = "\"round\" \"ads\" must be the advert network's state, an object";
            round.ads = value;
        } else {
            why = "unknown \"round\" key \"" + engine::ShortText(key) + "\"";
        }
        if (!why.empty()) return why;
    }
    return {};
}

// Reads the header in two stages: each key by itself, then the rules that tie keys together.
std::string ReadHeader(const json& j, Replay::Header& h) {
    if (!j.is_object()) return "the first line must be the header object";
    auto format = j.find("format");
    // The format is settled before any other key is looked at, so a file in another format is
    // reported as such and not as having an unknown key.
    if (format == j.end()) return "the header has no \"format\"";
    if (!format->is_number_integer() || format->get<int64_t>() != Replay::kFormat)
        return "format " + format->dump() + " is not known (this game reads format " + std::to_string(Replay::kFormat) +
               ")";
    // Zero is a valid seed, so h.seed alone could not tell a given seed from a missing one.
    bool seeded = false;
    for (auto& [key, value] : j.items()) {
        std::string why;
        if (key == "format") {
            continue;
        } else if (key == "version") {
            if (!value.is_string()) return "\"version\" must be a text";
            h.version = value.get<std::string>();
        } else if (key == "seed") {
            why = ReadWhole(value, "seed", 0, std::numeric_limits<uint64_t>::max(), h.seed);
            seeded = true;
        } else if (key == "tuning") {
            if (!value.is_string() || value.get<std::string>().empty())
                return "\"tuning\" must be the tuning table's hash, a text";
            h.tuning = value.get<std::string>();
        } else if (key == "simulation") {
            uint64_t simulation = 0;
            why = ReadWhole(value, "simulation", 1, uint64_t(std::numeric_limits<int>::max()), simulation);
            h.simulation = int(simulation);
        } else if (key == "scene") {
            uint64_t scene = 0;
            // Scenes are counted from 0, so the last valid index is one less than the number of
            // scenes.
            why = ReadWhole(value, "scene", 0, uint64_t(world::SceneLibrary::SceneCount() - 1), scene);
            h.scene = int(scene);
        } else if (key == "store") {
            if (!value.is_object()) return "\"store\" must be an object of keys and values";
            for (auto& [name, v] : value.items()) {
                // The value's JSON type picks the stored type: "5" stays a text and 5 becomes an
                // int32_t. A number with a fraction, even 5.0, is refused.
                if (v.is_string()) {
                    h.store[name] = v.get<std::string>();
                } else if (v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                           v.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
                    h.store[name] = int32_t(v.get<int64_t>());
                } else {
                    return "store key \"" + engine::ShortText(name) + "\" must hold a text or a 32-bit whole number";
                }
            }
        } else if (key == "ads") {
            // ReadRecipe serves as a check here; the header keeps the JSON value itself, which
            // HeaderText can write out again unchanged.
            if (!sdk::SimulatedAdNetwork::ReadRecipe(value, why)) return why;
            h.ads = value;
        } else if (key == "round") {
            h.round.emplace();
            why = ReadRound(value, *h.round);
        } else {
            return "unknown header key \"" + engine::ShortText(key) + "\"";
        }
        if (!why.empty()) return why;
    }
    if (!seeded) return "the header has no \"seed\"";
    // These checks have to wait for the end of the loop: this JSON type walks its keys in sorted
    // order, so "round" is read before "scene" whatever the order in the file.
    if (h.round && h.scene == 0) return "a recording with \"round\" starts in an arena: \"scene\" from 1";
    // Comparing the two null tests refuses either one without the other; both present or both
    // missing passes.
    if (h.round && h.ads.is_null() != h.round->ads.is_null())
        return "\"round\" carries the advert network's state when, and only when, the header has \"ads\"";
    return {};
}

// Fills one line, which stands for `count` equal frames starting at `expected`. Every key is
// optional, so an empty object is valid and keeps the defaults of Line for whatever it does not
// name.
std::string ReadFrame(const json& j, uint64_t expected, Replay::Line& line) {
    if (!j.is_object()) return "a frame line must be an object";
    line.firstFrame = expected;
    for (auto& [key, value] : j.items()) {
        std::string why;
        if (key == "f") {
            uint64_t f = 0;
            why = ReadWhole(value, "f", 1, std::numeric_limits<uint64_t>::max(), f);
            // "f" is only a cross-check, as the position already fixes the number. After a line
            // for frame 1 with "repeat" 3 the next frame is 4, so an "f" of 3 is refused there.
            if (why.empty() && f != expected)
                why = "frame " + std::to_string(f) + " where frame " + std::to_string(expected) + " comes next";
        } else if (key == "repeat") {
            why = ReadWhole(value, "repeat", 1, kMaxRepeat, line.count);
        } else if (key == "dt") {
            if (!value.is_number() || !(value.get<double>() >= 0) ||
                value.get<double>() > engine::Engine::kMaxFrameTime)
                why = "\"dt\" must be a frame time in seconds from 0 to 1/3";
            else
                line.frameTime = value.get<double>();
        } else if (key == "scene") {
            uint64_t scene = 0;
            why = ReadWhole(value, "scene", 0, uint64_t(world::SceneLibrary::SceneCount() - 1), scene);
            line.scene = int(scene);
        } else if (key == "l") {
            why = ReadStick(value, "l", line.left);
        } else if (key == "r") {
            why = ReadStick(value, "r", line.right);
        } else if (key == "press") {
            if (!value.is_array()) return "\"press\" must be a list of button paths";
            // The paths keep the order of the list, and an empty one is refused here.
            for (const auto& path : value) {
                if (!path.is_string() || path.get<std::string>().empty())
                    return "\"press\" must be a list of button paths";
                line.press.push_back(path.get<std::string>());
            }
        } else {
            why = "unknown key \"" + engine::ShortText(key) + "\"";
        }
        if (!why.empty()) return why;
    }
    return {};
}

}  // namespace

// The last line's final frame, less the frames that came before the recording. With a round at
// frame 1200 and a last line starting at 1250 with count 10, the final frame is 1259 and the
// result is 59. This relies on the lines following each other without gaps, which Read ensures.
uint64_t Replay::FrameCount() const {
    uint64_t before = header.round ? header.round->frame : 0;
    return lines.empty() ? 0 : lines.back().firstFrame + lines.back().count - 1 - before;
}

std::string Replay::HeaderText(const Header& header) {
    // The ordered JSON type keeps the keys in the order they are set here, so "format" leads the
    // line.
    nlohmann::ordered_json head;
    head["format"] = kFormat;
    head["version"] = header.version;
    head["seed"] = header.seed;
    head["scene"] = header.scene;
    // Left out when empty, not written as "": ReadHeader refuses an empty tuning text.
    if (!header.tuning.empty()) head["tuning"] = header.tuning;
    if (header.simulation) head["simulation"] = *header.simulation;
    nlohmann::ordered_json store = nlohmann::ordered_json::object();
    // The keys come sorted and unique, so each one is appended as it is:
    // store[key] would first look for it among all those before it.
    auto& entries = store.get_ref<nlohmann::ordered_json::object_t&>();
    entries.reserve(header.store.size());
    for (const auto& [key, value] : header.store)
        std::visit([&, &key = key](const auto& v) { entries.Container::emplace_back(key, v); }, value);
    head["store"] = std::move(store);
    if (!header.ads.is_null()) head["ads"] = header.ads;
    if (const auto& round = header.round) {
        // Numbers are written so that they read back as exactly these values.
        const auto& e = round->engine;
        // Widening a float to a double is exact, so the cast back in ReadStick gives the same
        // float.
        auto stick = [](engine::Vec2 v) { return nlohmann::ordered_json::array({double(v.x), double(v.y)}); };
        // ReadRound demands each of these keys and refuses ones it does not know, so a key added
        // here must be added there too.
        head["round"] = {{"frame", round->frame},          {"random", e.random.State()},
                         {"gameTime", e.gameTime},         {"physicsTime", e.physicsTime},
                         {"frameCount", e.frameCount},     {"physicsSteps", e.physicsSteps},
                         {"lastObjectId", e.lastObjectId}, {"lastRemovalSeq", e.lastRemovalSeq},
                         {"l", stick(round->left)},        {"r", stick(round->right)}};
        if (e.physics) {
            // The pool's order as runs of ids counting up: [first id, how many].
            nlohmann::ordered_json runs = nlohmann::ordered_json::array();
            const auto& nodes = e.physics->freeNodes;
            // Nodes 5, 6, 7, 2, 3 give the runs [5, 3] and [2, 2]. n starts at 1, so each pass
            // takes at least one node and the loop ends.
            for (size_t i = 0; i < nodes.size();) {
                size_t n = 1;
                while (i + n < nodes.size() && nodes[i + n] == nodes[i] + int32_t(n)) ++n;
                runs.push_back({nodes[i], n});
                i += n;
            }
            head["round"]["physics"] = {{"nodes", std::move(runs)}, {"lastStepRate", double(e.physics->lastStepRate)}};
        }
        if (!round->ads.is_null()) head["round"]["ads"] = round->ads;
    }
    // The indent of -1 keeps the header on a single line, which Read needs because it splits at
    // line ends. Bytes that are not valid UTF-8 are replaced instead of making dump throw.
    return head.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Goes through the text once, carrying `headerRead` and `nextFrame` from line to line. The first
// line that is not blank is the header, and the rest are frames. Any refusal returns nullopt, so a
// caller gets a whole replay or none.
std::optional<Replay> Replay::Read(std::string_view file, const std::string& name, std::string& error) {
    Replay replay;
    replay.name = name;
    bool headerRead = false;
    uint64_t nextFrame = 1;  // after the header: its round's first frame
    int number = 0;
    for (size_t start = 0, end = 0; start < file.size(); start = end + 1) {
        // Without a closing line end, find gives npos and min cuts it to the file's size, so the
        // last line is still read; `start` then lies past the end and the loop stops.
        end = std::min(file.find('\n', start), file.size());
        std::string text(file.substr(start, end - start));
        ++number;
        // Skipped only after being counted, so that the numbers in messages match the file's real
        // lines.
        if (Blank(text)) continue;
        auto fail = [&](const std::string& why) {
            error = name + " line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        // The parser takes a NUL for the end of the text and would drop the rest of the line.
        if (size_t nul = text.find('\0'); nul != std::string::npos)
            return fail("a NUL byte at column " + std::to_string(nul + 1));
        // Tested on the raw text, before the parser builds any value from it.
        if (engine::JsonNestsTooDeep(text)) return fail(engine::JsonTooDeepReason());
        json j;
        std::vector<std::string> repeated;
        try {
            j = engine::ParseJsonNotingRepeats<json>(text, repeated);
        } catch (const json::parse_error& e) {
            // The text is one line, so the parser's byte position in it serves as the column.
            return fail("not valid JSON at column " + std::to_string(e.byte));
        } catch (const json::out_of_range&) {
            // A number beyond what a double holds, such as 1e999.
            return fail("a number is out of range");
        }
        // The parser would keep the last of the two and play something else.
        if (!repeated.empty()) return fail("the key \"" + engine::ShortText(repeated.front()) + "\" is given twice");
        if (!headerRead) {
            if (std::string why = ReadHeader(j, replay.header); !why.empty()) return fail(why);
            headerRead = true;
            // The round's "frame" is the last one before the recording: with 1200 there, the first
            // frame line is 1201.
            if (replay.header.round) nextFrame = replay.header.round->frame + 1;
            continue;
        }
        Line line;
        line.fileLine = number;
        if (std::string why = ReadFrame(j, nextFrame, line); !why.empty()) return fail(why);
        // A line for frame 4 with count 3 covers 4, 5 and 6, so 7 comes next.
        nextFrame = line.firstFrame + line.count;
        replay.lines.push_back(std::move(line));
    }
    // A file of blank lines ends up here as well. A header without frames does not: it gives a
    // replay with no lines, whose FrameCount is 0.
    if (!headerRead) {
        error = name + ": the header line is missing (the file is empty)";
        return std::nullopt;
    }
    return replay;
}

// The path also serves as the replay's name, so messages from Read begin with it just as the one
// for an unreadable file does.
std::optional<Replay> Replay::Load(const std::string& path, std::string& error) {
    std::string why;
    std::optional<std::string> text = world::ReadRegularFile(path, kMaxFileBytes, why);
    if (!text) {
        error = path + ": cannot be read: " + why;
        return std::nullopt;
    }
    return Read(*text, path, error);
}

}  // namespace tools
