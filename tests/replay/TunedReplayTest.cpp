// A round played with a designer's tuning: its recording names the table and
// the simulation, plays again only with the same table, and the program
// tells a game server what a recording must match.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunCommand.h"
#include "world/SimulationVersion.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the built program through the shell and judges it by exit code, printed text and the files
// it leaves. Each test starts with its own temporary folder holding a small tuning file, and the
// folder goes away with the test. One test asks for the simulation id with and without that
// tuning, records a tuned round, then replays the recording and altered or older files under both
// tables. The other starts the program in three ways with a faulty table and expects each to stop
// early.
class TunedReplay : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the Xs, so this must be a writable array.
        // dir_ has to be set before Write, which builds its paths from it.
        char pattern[] = "/tmp/slowmo-tuned-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Tougher kind A enemies and slower slow motion: the round ends otherwise.
        changes_ = Write("changes.json",
                         "{\"enemies\": {\"Enemie\": {\"health\": 40}},\n"
                         " \"slowMotion\": {\"timeScale\": 0.3}}\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `args` goes into the shell line unescaped, so callers put single quotes around paths. The
    // dummy drivers and unset displays let it run without a screen or sound device.
    testsupport::CommandResult Run(const std::string& args) {
        return testsupport::RunCommand(
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "
            "SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
            dir_.string() + "/xdg' '" SLOWMO_BINARY "' " + args);
    }

    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // program is started to read it.
        std::ofstream(path) << text;
        return path;
    }

    // A file that cannot be opened reads as an empty string, so two missing files would compare
    // equal.
    static std::string ReadText(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The simulation id the program prints, with `args`.
    json SimulationId(const std::string& args) {
        testsupport::CommandResult r = Run("--simulation-id " + args);
        // ASSERT_EQ would not compile here, as it needs a function returning void. Text that is
        // not pure JSON yields a discarded value instead of an exception.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return json::parse(r.output, nullptr, false);
    }

    fs::path dir_;
    std::string changes_;
};

bool Has(const testsupport::CommandResult& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

}  // namespace

TEST_F(TunedReplay, ARecordingPlaysAgainOnlyWithItsTuning) {
    json base = SimulationId("");
    json tuned = SimulationId("--tuning '" + changes_ + "'");
    EXPECT_EQ(base["version"], SLOWMO_VERSION);
    EXPECT_EQ(base["simulation"], world::kSimulationVersion);
    EXPECT_NE(base["tuning"], tuned["tuning"]);
    EXPECT_EQ(base["simulation"], tuned["simulation"]);

    fs::path data = dir_ / "data";
    // Both rounds share seed, scene and frame count and start in empty data folders, so a
    // difference between their dumps comes from the tuning.
    std::string round = "--headless --autopilot --seed 5 --scene 1 --frames 1500 ";
    auto played = Run(round + "--tuning '" + changes_ + "' --data-dir '" + data.string() + "' --dump-state '" +
                      (dir_ / "tuned.json").string() + "'");
    ASSERT_EQ(played.exitCode, 0) << played.output;
    auto plain = Run(round + "--data-dir '" + (dir_ / "plain").string() + "' --dump-state '" +
                     (dir_ / "plain.json").string() + "'");
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_NE(ReadText(dir_ / "tuned.json"), ReadText(dir_ / "plain.json")) << "the tuning changed nothing";

    std::vector<fs::path> recordings;
    for (auto& entry : fs::directory_iterator(data / "replays")) recordings.push_back(entry.path());
    ASSERT_EQ(recordings.size(), 1u);
    std::string recording = recordings.front().string();
    std::string text = ReadText(recording);
    json header = json::parse(text.substr(0, text.find('\n')));
    EXPECT_EQ(header["tuning"], tuned["tuning"]);
    EXPECT_EQ(header["simulation"], world::kSimulationVersion);

    // Another simulation version in the same header.
    json otherHeader = header;
    // Only this field changes. The case below runs with the matching tuning, so the refusal can
    // only be about the simulation version.
    otherHeader["simulation"] = world::kSimulationVersion + 1;
    // The remainder starts at the newline itself, which keeps the new header on a line of its own.
    std::string otherSimulation = Write("other.jsonl", otherHeader.dump() + text.substr(text.find('\n')));
    // An older recording names neither and plays with any table.
    std::string old = Write("old.jsonl", "{\"format\":1,\"seed\":3,\"scene\":1}\n{\"repeat\":30}\n");

    struct Case {
        const char* what;
        std::string file;
        bool withTuning;
        int exitCode;
        std::string message;
    };
    const std::string tuning = tuned["tuning"], plainTuning = base["tuning"];
    const Case cases[] = {
        {"the same tuning", recording, true, 0, "Replayed 1500 of 1500 frames"},
        {"the default tuning", recording, false, 1,
         "was played with the tuning table " + tuning + " and this run has " + plainTuning},
        {"another simulation", otherSimulation, true, 1,
         "was recorded with simulation version " + std::to_string(world::kSimulationVersion + 1)},
        {"an old recording, tuned", old, true, 0, "Replayed 30 of 30 frames"},
        {"an old recording", old, false, 0, "Replayed 30 of 30 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path dump = dir_ / "replayed.json";
        // A dump left by the previous case would make a refused replay look as if it had played.
        fs::remove(dump);
        auto r = Run("--headless --replay '" + c.file + "' --dump-state '" + dump.string() + "'" +
                     (c.withTuning ? " --tuning '" + changes_ + "'" : ""));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_TRUE(Has(r, c.message)) << r.output;
        EXPECT_EQ(fs::exists(dump), c.exitCode == 0);
        // The hand-written file ends in a state of its own, so only the real recording is held to
        // the recorded round's dump, byte for byte.
        if (c.file == recording && c.exitCode == 0) {
            EXPECT_EQ(ReadText(dump), ReadText(dir_ / "tuned.json"));
        }
    }
}

TEST_F(TunedReplay, ABadTuningFileStopsTheProgramBeforeAnythingRuns) {
    std::string bad = Write("bad.json", "{\"weapons\": {\"shotgun\": {\"enemyDamage\": -1}},\n \"coinz\": 1}\n");
    const std::string data = " --data-dir '" + (dir_ / "d").string() + "'";
    const std::string options[] = {"--simulation-id", "--headless --frames 10" + data,
                                   "--balance 1 --scene 1 --balance-out '" + (dir_ / "report").string() + "'"};
    for (const std::string& o : options) {
        SCOPED_TRACE(o);
        auto r = Run(o + " --tuning '" + bad + "'");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(Has(r, "The tuning table cannot be used (2 problems):")) << r.output;
        EXPECT_TRUE(Has(r, "bad.json:1: weapons.shotgun.enemyDamage: must be a whole number")) << r.output;
        EXPECT_TRUE(Has(r, "bad.json:2: coinz: no such key in the table (did you mean 'coins'?)")) << r.output;
        EXPECT_FALSE(Has(r, "Headless run:")) << r.output;
        // The folder is shared by all three passes, so a file left by an earlier option fails the
        // later passes too.
        EXPECT_FALSE(fs::exists(dir_ / "d" / "progress.db"));
        EXPECT_FALSE(fs::exists(dir_ / "report"));
    }
}
