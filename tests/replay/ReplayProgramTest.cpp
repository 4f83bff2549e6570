// The program's replays as a player or a script uses them: a recorded round
// played again ends in the same state, a hand-written script plays a round to
// its results, and a broken file or an interrupt is handled as it should be.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunCommand.h"
#include "tools/Replay.h"
#include "tools/ReplayRecorder.h"

// POSIX leaves this variable for the program to declare; posix_spawn in the interrupt test takes
// the child's environment as an argument and gets this process's own.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using Result = testsupport::CommandResult;

// A plain substring search, so an expected message may stand anywhere in the output and the text
// around it may change freely.
bool Has(const Result& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

// Gives each test a temporary folder of its own for scripts, dumps and data, so no test sees
// progress or recordings left by another. The helpers run the real program as a child process; the
// tests then judge it by exit code, output and the files it wrote.
class ReplayProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to be a writable array, not a pointer to a literal, because mkdtemp replaces
        // the X's in place with the name it created.
        char pattern[] = "/tmp/slowmo-replays-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Prefix for a shell command: it unsets both display variables and selects SDL's dummy
    // drivers, so no window or sound device is needed. The trailing space matters, as callers
    // append the next word directly.
    static std::string Environment() {
        return "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";
    }

    // Runs the program to its end. The XDG_DATA_HOME assignment still belongs to the env command
    // and points into the test's folder for runs that give no --data-dir. The arguments go to the
    // shell as they are, so callers must quote the paths in them.
    Result Run(const std::string& args) {
        std::string command = Environment() + "XDG_DATA_HOME='" + dir_.string() + "/xdg' '" SLOWMO_BINARY "' " + args;
        return testsupport::RunCommand(command);
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a run reads it. Writing the same name again replaces the old text.
        std::ofstream(path) << text;
        return path;
    }

    // Lists the replays folder sorted by path, since directory iteration has no guaranteed order.
    // A folder that does not exist yet sets the error code and gives an empty list, which the
    // interrupt test relies on while it polls.
    static std::vector<fs::path> Recordings(const fs::path& dataDir) {
        std::vector<fs::path> found;
        std::error_code ec;
        for (auto it = fs::directory_iterator(dataDir / "replays", ec); !ec && it != fs::directory_iterator(); ++it)
            found.push_back(it->path());
        std::sort(found.begin(), found.end());
        return found;
    }

    // Parses without exceptions: a missing or malformed file gives a discarded value, so callers
    // check is_object() before they read fields.
    static json ReadJson(const fs::path& file) {
        std::ifstream in(file);
        return json::parse(in, nullptr, false);
    }

    // A missing file reads as an empty string, so a test that compares two files must first check
    // that one of them has text.
    static std::string ReadText(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
};

// Walks right off arena 2's bridge into the pit, lies there until the revive
// screen has shown for a while and declines it.
const char* const kFallAndDecline =
    "{\"f\":1,\"l\":[0.5,0],\"repeat\":60}\n"
    "{\"f\":61,\"l\":[0,0],\"repeat\":120}\n"
    "{\"f\":181,\"press\":[\"HUD/RiseScreen/Decline\"]}\n"
    "{\"f\":182,\"repeat\":60}\n";

// Builds a header with fixed progress, the fall and decline, and then the caller's lines. The
// fixed part covers frames 1-60, 61-180, 181 and 182-241, so a following line starts at frame 242.
std::string PitScript(int deathCount, const std::string& after) {
    // The version is the tested program's own, because a replay from another version draws a
    // message, as the faults test expects.
    return "{\"format\":1,\"version\":\"" SLOWMO_VERSION
           "\",\"seed\":1,\"scene\":2,\"store\":{\"Coin\":300,\"HighScore\":1200,\"DeathCount\":" +
           std::to_string(deathCount) + "}}\n" + kFallAndDecline + after;
}

}  // namespace

// The second of two rounds in one data folder starts from the first one's
// progress; played back in an empty folder it still ends, to the last bit,
// where it ended, and leaves that folder without progress or recordings.
TEST_F(ReplayProgram, RecordedRoundReplaysToTheSameState) {
    fs::path data = dir_ / "data";
    Result first = Run("--headless --autopilot --seed 5 --frames 3000 --data-dir '" + data.string() + "'");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    Result second = Run("--headless --autopilot --seed 11 --frames 3000 --data-dir '" + data.string() +
                        "' --dump-state '" + (dir_ / "recorded.json").string() + "'");
    ASSERT_EQ(second.exitCode, 0) << second.output;

    std::vector<fs::path> recordings = Recordings(data);
    ASSERT_EQ(recordings.size(), 2u);
    fs::path recording = recordings.back();
    EXPECT_TRUE(Has(second, "Recorded 3000 frames: " + recording.string())) << second.output;
    std::string error;
    auto replay = tools::Replay::Load(recording.string(), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->header.seed, 11u);
    EXPECT_EQ(replay->FrameCount(), 3000u);
    EXPECT_GT(std::get<int32_t>(replay->header.store.at("Coin")), 0) << "the first round's coins are the start";
    EXPECT_NE(ReadText(recording).find("\"press\":[\"UI/MainMenuScreen/Play\"]"), std::string::npos);

    fs::path fresh = dir_ / "fresh";
    Result replayed = Run("--headless --replay '" + recording.string() + "' --data-dir '" + fresh.string() +
                          "' --dump-state '" + (dir_ / "replayed.json").string() + "'");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    EXPECT_TRUE(Has(replayed, "Replayed 3000 of 3000 frames")) << replayed.output;

    std::string recorded = ReadText(dir_ / "recorded.json");
    ASSERT_FALSE(recorded.empty());
    EXPECT_GE(ReadJson(dir_ / "recorded.json")["scene"].get<int>(), 1) << recorded;
    EXPECT_EQ(ReadText(dir_ / "replayed.json"), recorded);
    EXPECT_FALSE(fs::exists(fresh / "progress.db"));
    EXPECT_TRUE(Recordings(fresh).empty());
    EXPECT_EQ(Recordings(data).size(), 2u);
}

// The run that set the high score keeps its recording apart, as the proof of
// that score, however many runs come after; a lower run leaves it alone.
TEST_F(ReplayProgram, TheBestRunOutlivesTheTenNewest) {
    fs::path data = dir_ / "data";
    std::string folder = " --data-dir '" + data.string() + "'";
    ASSERT_EQ(Run("--headless --seed 5" + folder).exitCode, 0);  // a round to its results, a high score
    fs::path best = data / "best-run.jsonl";
    ASSERT_TRUE(fs::exists(best));
    std::string proof = ReadText(best);
    // The run's frames from its round's start on, after a header of its own.
    std::string run = ReadText(Recordings(data).back());
    json head = json::parse(proof.substr(0, proof.find('\n')));
    ASSERT_TRUE(head.contains("round")) << head.dump();
    size_t from = 0;
    for (uint64_t line = 0; line <= head["round"]["frame"].get<uint64_t>(); ++line) from = run.find('\n', from) + 1;
    EXPECT_EQ(proof.substr(proof.find('\n') + 1), run.substr(from));
    ASSERT_EQ(Run("--headless --seed 4" + folder).exitCode, 0);  // a lower round
    for (int i = 0; i < int(tools::ReplayRecorder::kKept); ++i)
        ASSERT_EQ(Run("--headless --frames 2 --seed 1" + folder).exitCode, 0);
    for (const fs::path& r : Recordings(data)) EXPECT_NE(ReadText(r), proof) << "pruned from the newest";
    EXPECT_EQ(ReadText(best), proof);
    std::string error;
    auto replay = tools::Replay::Load(best.string(), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->header.seed, 5u);
}

// A hand-written script from arena 2's start to the results screen and past
// it; the store at the end is what the round's end writes.
TEST_F(ReplayProgram, ScriptPlaysARoundToItsResults) {
    // deathCountBefore goes into the script's header; the fields from scene on are what the dump
    // must show after the last frame.
    struct Case {
        const char* what;
        int deathCountBefore;
        std::string after;  // lines after the revive is declined
        int scene;
        const char* state;  // nullptr: no player
        int hp;
        int deathCount;
    };
    // The count goes from 1 to 2 when the round ends, while 4 would become 5 and is cleared to 0
    // instead. The restart case expects 3, one more than the results alone give; going to the menu
    // leaves it at 2.
    const Case cases[] = {
        {"results", 1, "", 2, "dead", 0, 2},
        {"results of the fifth round clear the count", 4, "", 2, "dead", 0, 0},
        {"restart", 1, "{\"f\":242,\"press\":[\"HUD/RestartScreen/Restart\"]}\n{\"repeat\":30}\n", 2, "alive", 100, 3},
        {"menu", 1, "{\"f\":242,\"press\":[\"HUD/RestartScreen/MainMenu\"]}\n{\"repeat\":30}\n", 0, nullptr, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string script = Write("script.jsonl", PitScript(c.deathCountBefore, c.after));
        fs::path dump = dir_ / "state.json";
        // The dump's path is shared by all cases; without this, a run that wrote nothing could
        // pass on the previous case's state.
        fs::remove(dump);
        Result r = Run("--headless --replay '" + script + "' --dump-state '" + dump.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_FALSE(Has(r, "Warning")) << r.output;
        json state = ReadJson(dump);
        ASSERT_TRUE(state.is_object()) << ReadText(dump);
        EXPECT_EQ(state["scene"], c.scene);
        const json& store = state["store"];
        EXPECT_EQ(store["Coin"], 300);
        EXPECT_EQ(store["HighScore"], 1200) << "a score of 0 beats no high score";
        EXPECT_EQ(store["WeaponID"], 0);
        EXPECT_EQ(store["DeathCount"], c.deathCount);
        // The menu has no player, so the dump holds null there and the player checks below would
        // have nothing to read.
        if (!c.state) {
            EXPECT_TRUE(state["player"].is_null()) << state.dump();
            continue;
        }
        const json& player = state["player"];
        EXPECT_EQ(player["state"], c.state);
        EXPECT_EQ(player["hp"], c.hp);
        EXPECT_EQ(player["score"], 0);
        EXPECT_EQ(player["coin"], 300);
        EXPECT_EQ(player["weaponId"], 0);
    }
}

TEST_F(ReplayProgram, StateDumpListsTheRunsEnd) {
    std::string script = Write("script.jsonl", PitScript(1, ""));
    fs::path dump = dir_ / "state.json";
    Result r = Run("--headless --replay '" + script + "' --dump-state '" + dump.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    json state = ReadJson(dump);
    ASSERT_TRUE(state.is_object()) << ReadText(dump);

    // nlohmann::json keeps object keys sorted, so the expected lists are alphabetical. Comparing
    // whole lists makes an added field fail as well as a missing one.
    std::vector<std::string> keys, playerKeys;
    for (auto& [key, _] : state.items()) keys.push_back(key);
    for (auto& [key, _] : state["player"].items()) playerKeys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"frames", "gameTime", "objectsByTag", "player", "scene", "store",
                                              "untaggedObjects"}));
    EXPECT_EQ(playerKeys, (std::vector<std::string>{"bulletCount", "bulletMaxCount", "coin", "hp", "position", "score",
                                                    "state", "weaponId"}));
    // The menu's start-up frame, then the script's 241.
    EXPECT_EQ(state["frames"], 242);
    EXPECT_GT(state["gameTime"].get<double>(), 2.0);
    const json& player = state["player"];
    EXPECT_EQ(player["bulletMaxCount"], 0) << "the pistol's magazine has no end";
    ASSERT_TRUE(player["position"].is_array() && player["position"].size() == 2);
    EXPECT_LT(player["position"][1].get<double>(), -10) << "in the pit";
    const json& tags = state["objectsByTag"];
    for (const char* one : {"Player", "JoyStick1", "JoyStick2", "RiseScreen", "RestartScreen", "MainCamera"})
        EXPECT_EQ(tags[one], 1) << one;
    EXPECT_FALSE(tags.contains("Enemie")) << "going down removed every enemy";
    EXPECT_GT(state["untaggedObjects"].get<int>(), 0);
    // Sorted keys: the same end gives the same text.
    EXPECT_EQ(ReadText(dump), state.dump(2) + "\n");
}

TEST_F(ReplayProgram, FaultsAreReportedAndNothingPlays) {
    struct Case {
        const char* what;
        std::string script;  // empty: no file at all
        std::string extra;   // more options
        int exitCode;
        bool played;  // the run started
        std::vector<std::string> messages;
    };
    const std::string header = "{\"format\":1,\"seed\":3,\"scene\":1}\n";
    const Case cases[] = {
        {"a broken line",
         header + "{\"repeat\":10}\n\n{\"l\":[0.5,0]\n",
         "",
         1,
         false,
         {"The replay cannot be played: ", "script.jsonl line 4: not valid JSON at column"}},
        {"no file", "", "", 1, false, {"The replay cannot be played: ", "missing.jsonl: cannot be read"}},
        {"a press on a screen that is not shown",
         header + "{\"repeat\":4}\n{\"press\":[\"HUD/RestartScreen/Restart\"]}\n{\"repeat\":50}\n",
         "",
         1,
         true,
         {"The replay stopped: ",
          "script.jsonl line 3: frame 5 presses 'HUD/RestartScreen/Restart', but no shown button in scene 1 has that "
          "path"}},
        {"another version",
         "{\"format\":1,\"seed\":3,\"version\":\"0.0.1\"}\n{\"repeat\":10}\n",
         "",
         0,
         true,
         {"was recorded by version 0.0.1 and this is " SLOWMO_VERSION "; it plays", "Replayed 10 of 10 frames"}},
        {"an advert network that cannot be made",
         "{\"format\":1,\"seed\":3,\"ads\":{\"loadDelay\":-1}}\n{\"repeat\":10}\n",
         "",
         1,
         false,
         {"The replay cannot be played: ", "script.jsonl line 1: \"ads\": \"loadDelay\" must be seconds from 0"}},
        {"a seed beside the replay", header, "--seed 4", 2, false, {"--replay takes the seed from the file"}},
        {"a scene beside the replay", header, "--scene 2", 2, false, {"--replay takes the start scene from the file"}},
        {"a loadout beside the replay",
         header,
         "--loadout regen",
         2,
         false,
         {"--replay takes the progress from the file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.script.empty() ? (dir_ / "missing.jsonl").string() : Write("script.jsonl", c.script);
        Result r = Run("--headless --replay '" + path + "' " + c.extra);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        for (const auto& m : c.messages) EXPECT_TRUE(Has(r, m)) << m << "\n" << r.output;
        EXPECT_EQ(Has(r, "Headless run:"), c.played) << r.output;
    }
}

// A recording of a run in which an advert was watched carries the advert
// network's recipe: played headless, the advert loads, shows and pays on the
// same frames, and the press that closed it finds it. A recording without
// one (older, or headless) plays as before on the network that never fills.
TEST_F(ReplayProgram, AnAdvertWatchedInTheRecordingIsWatchedAgain) {
    const std::string ads =
        R"("ads":{"loadDelay":0.5,"fillRate":1,"reward":{"type":"coins","amount":10},"countdown":1,"seed":1,)"
        R"("units":{"app":"desktop-app","interstitial":"desktop-interstitial","coin":"desktop-coin",)"
        R"("revive":"desktop-revive"}})";
    const std::string watch =
        "{\"f\":1,\"repeat\":60}\n"
        "{\"f\":61,\"press\":[\"UI/MainMenuScreen/EarnCoins\"]}\n"
        "{\"f\":62,\"repeat\":90}\n"
        "{\"f\":152,\"press\":[\"Advertisement/Close\"]}\n"
        "{\"repeat\":10}\n";
    const std::string idle = "{\"f\":1,\"repeat\":162}\n";
    auto play = [&](const std::string& name, const std::string& header, const std::string& frames, Result& r) {
        fs::path dump = dir_ / (name + ".json");
        r = Run("--headless --replay '" + Write(name + ".jsonl", header + frames) + "' --dump-state '" + dump.string() +
                "'");
        return ReadJson(dump);
    };
    const std::string withAds = "{\"format\":1,\"seed\":3,\"store\":{\"Coin\":100}," + ads + "}\n";
    Result r;
    json before = play("idle", withAds, idle, r);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    json watched = play("watched", withAds, watch, r);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r, "Replayed 162 of 162 frames")) << r.output;
    EXPECT_EQ(watched["store"]["Coin"], before["store"]["Coin"].get<int>() + 10) << watched.dump();

    // The same frames played twice end alike.
    json again = play("again", withAds, watch, r);
    EXPECT_EQ(again, watched);

    play("old", "{\"format\":1,\"seed\":3,\"store\":{\"Coin\":100}}\n", watch, r);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Has(r, "presses 'Advertisement/Close', but no shown button")) << r.output;
}

// Ctrl-C ends a headless run as its last frame would: the recording holds
// every frame the dump counts.
TEST_F(ReplayProgram, InterruptedRunKeepsItsRecordingAndDump) {
    fs::path data = dir_ / "data", dump = dir_ / "state.json", log = dir_ / "out.txt";
    std::string command = Environment() +
                          "'" SLOWMO_BINARY
                          "' --headless --autopilot --seed 2 --frames 1000000 "
                          "--data-dir '" +
                          data.string() + "' --dump-state '" + dump.string() + "' > '" + log.string() + "' 2>&1";
    // exec, so that the signal reaches the game itself and not a shell.
    std::string execCommand = "exec " + command;
    const char* argv[] = {"/bin/sh", "-c", execCommand.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // The recording is made at the first frame; the run is well under way
    // once it is there.
    for (int i = 0; i < 4000 && Recordings(data).empty(); ++i) usleep(5000);
    ASSERT_EQ(Recordings(data).size(), 1u);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::string output = ReadText(log);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("Interrupted."), std::string::npos) << output;

    json state = ReadJson(dump);
    ASSERT_TRUE(state.is_object()) << output;
    std::string error;
    auto replay = tools::Replay::Load(Recordings(data)[0].string(), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_GT(replay->FrameCount(), 0u);
    EXPECT_EQ(replay->FrameCount(), state["frames"].get<uint64_t>());
}
