// The program as a player or a script starts it: its command line, a headless
// run with a screenshot and the progress file, and the run without a display.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "support/RunCommand.h"
#include "world/ProgressStore.h"

namespace {

using Result = testsupport::CommandResult;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/slowmo-app-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the game without a display; the per-user folder is inside the
    // test's own folder.
    // `wrapper` runs it, as "timeout 20" does.
    Result Run(const std::string& args, const std::string& wrapper = "") {
        std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
            "XDG_DATA_HOME='" +
            dir_ + "/xdg' " + wrapper + " '" SLOWMO_BINARY "' " + args;
        return testsupport::RunCommand(command);
    }
    std::string dir_;
};

bool Has(const Result& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

}  // namespace

TEST_F(ProgramTest, CommandLineMistakesAreExplained) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"--frames", "--frames needs a whole number"},
        {"--frames 0", "--frames needs a whole number"},
        {"--frames 12x", "--frames needs a whole number"},
        {"--seed -3", "--seed needs a whole number"},
        {"--scene", "--scene needs a scene number"},
        {"--data-dir", "--data-dir needs a folder"},
        {"--screenshot", "--screenshot needs a file name"},
        {"--profile", "--profile needs a file name"},
        {"--fullscreen", "unknown option '--fullscreen'"},
        // A switch given a value would be taken as on, whatever the value said.
        {"--autopilot=false", "--autopilot is a switch and takes no value"},
        {"--headless=1", "--headless is a switch and takes no value"},
        {"--help=no", "--help is a switch and takes no value"},
    };
    for (const auto& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_TRUE(Has(r, c.message)) << c.args << ": " << r.output;
        EXPECT_TRUE(Has(r, "Usage:")) << c.args;
    }
    // A huge unknown option is echoed cut short, not whole, and a control
    // character in it is not passed to the terminal.
    std::string huge = "--" + std::string(100000, 'x');
    Result cut = Run(huge);
    EXPECT_EQ(cut.exitCode, 2);
    EXPECT_TRUE(Has(cut, "unknown option '--" + std::string(78, 'x') + "... (100002 bytes)'"))
        << cut.output.substr(0, 300);
    EXPECT_LT(cut.output.size(), 4000u);
    Result escape = Run("\"$(printf '%b' '--colour\\033[2J')\"");
    EXPECT_TRUE(Has(escape, "unknown option '--colour?[2J'")) << escape.output.substr(0, 300);
    Result help = Run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help, "--screenshot FILE")) << help.output;
    Result version = Run("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(Has(version, "slowmo-arena " SLOWMO_VERSION)) << version.output;
}

TEST_F(ProgramTest, HeadlessRunSavesProgressAndAScreenshot) {
    std::string shot = dir_ + "/shot.png";
    Result r = Run("--headless --frames 30 --seed 7 --scene 1 --data-dir '" + dir_ + "/data' --screenshot '" + shot +
                   "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r, "seed 7")) << r.output;
    EXPECT_TRUE(Has(r, "Headless run: scene 1, 31 frames")) << r.output;  // the menu's frame, then 30
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/data/progress.db"));

    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr) << IMG_GetError() << "\n" << r.output;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(rgba->w, 1280);
    EXPECT_EQ(rgba->h, 720);
    // A drawn arena: far more than one colour.
    std::set<uint32_t> colours;
    for (int y = 0; y < rgba->h; y += 7)
        for (int x = 0; x < rgba->w; x += 7)
            colours.insert(*reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) +
                                                              y * rgba->pitch + x * 4));
    EXPECT_GT(colours.size(), 20u);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(image);
}

// Whatever stands at settings.json, the game starts, names it, plays on the
// defaults and leaves it as it is; a run on a copy of the progress skips it.
// (A plain headless run plays on a copy too: the folder is named to read it.)
TEST_F(ProgramTest, AnOddSettingsFileNeitherHangsNorStopsTheGame) {
    const std::string folder = dir_ + "/xdg/slowmo/slowmo-arena";
    std::filesystem::create_directories(folder);
    const struct {
        const char* name;
        std::string make;  // shell commands
        const char* args;
        const char* said;
    } cases[] = {
        {"a FIFO no one writes", "mkfifo settings.json", "--headless --frames 5 --data-dir .",
         "settings.json cannot be read (it is a FIFO, not a regular file); using the defaults and leaving the file as "
         "it is."},
        {"a FIFO, played on a copy", "mkfifo settings.json", "--headless --autopilot --frames 5",
         "Not the player's own round: it plays on a copy"},
        {"a link to /dev/zero", "ln -s /dev/zero settings.json", "--headless --frames 5 --data-dir .",
         "settings.json cannot be read (it is a character device, not a regular file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::system(("cd '" + folder + "' && rm -f settings.json && " + c.make).c_str()), 0);
        auto type = std::filesystem::symlink_status(folder + "/settings.json").type();
        // Should the game wait after all, the test goes on.
        std::string args = c.args;
        if (auto at = args.find("--data-dir ."); at != std::string::npos)
            args.replace(at, std::string("--data-dir .").size(), "--data-dir '" + folder + "'");
        Result r = Run("--seed 3 " + args, "timeout 20");
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(Has(r, c.said)) << r.output;
        EXPECT_EQ(std::filesystem::symlink_status(folder + "/settings.json").type(), type) << "left as it is";
    }
}

namespace {

// A small file system of its own, full or nearly: root may mount one.
class SmallDisk {
public:
    SmallDisk(const std::string& at, const char* size) : at_(at) {
        std::filesystem::create_directories(at);
        mounted_ = std::system(
                       ("mount -t tmpfs -o size=" + std::string(size) + " tmpfs '" + at + "' 2>/dev/null").c_str()) ==
                   0;
    }
    ~SmallDisk() {
        if (mounted_) std::system(("umount '" + at_ + "'").c_str());
    }
    bool mounted() const { return mounted_; }
    // Leaves no byte free.
    void Fill() {
        std::ofstream filler(at_ + "/filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {}
    }

private:
    std::string at_;
    bool mounted_ = false;
};

}  // namespace

// A full disk is never reported as success: the picture that could not be
// written is no "Screenshot saved", and the recording's line says how many
// frames the file holds.
TEST_F(ProgramTest, AFullDiskIsReportedAsItIs) {
    const std::string run = "--headless --frames 3000 --seed 7 --data-dir '" + dir_ + "/data'";
    Result device = Run(run + " --screenshot /dev/full");
    EXPECT_EQ(device.exitCode, 1) << device.output;
    EXPECT_TRUE(Has(device, "Screenshot '/dev/full' failed: No space left on device")) << device.output;
    EXPECT_FALSE(Has(device, "Screenshot saved")) << device.output;

    SmallDisk full(dir_ + "/full", "16k");
    SmallDisk small(dir_ + "/small", "16k");
    if (!full.mounted() || !small.mounted()) GTEST_SKIP() << "no small disk to fill (mounting needs root)";
    full.Fill();
    Result shot = Run(run + " --screenshot '" + dir_ + "/full/shot.png'");
    EXPECT_EQ(shot.exitCode, 1) << shot.output;
    EXPECT_FALSE(Has(shot, "Screenshot saved")) << shot.output;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/full/shot.png")) << "no empty picture is left";

    // The recordings go to the small disk; 3000 frames need about twice its room.
    struct Case {
        const char* disk;
        const char* line;
    } cases[] = {
        {"/full", "The run was not recorded (writing '"},
        {"/small", "Recorded only the first "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        std::filesystem::remove_all(dir_ + "/data");
        std::filesystem::create_directories(dir_ + "/data");
        std::filesystem::create_directory_symlink(dir_ + c.disk, dir_ + "/data/replays");
        Result r = Run(run);
        EXPECT_TRUE(Has(r, c.line)) << r.output;
        EXPECT_EQ(Has(r, " of 3000 frames (writing '"), std::string(c.disk) == "/small") << r.output;
        EXPECT_FALSE(Has(r, "Recorded 3000 frames")) << r.output;
    }
}

// Where the frames' time went, as data: every phase of every frame, adding
// up to the frames' own time.
TEST_F(ProgramTest, HeadlessRunWritesItsFrameProfile) {
    std::string file = dir_ + "/profile.json";
    Result r = Run("--headless --frames 30 --seed 7 --scene 1 --data-dir '" + dir_ + "/data' --profile '" + file + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(file);
    nlohmann::json profile = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(profile.is_object()) << r.output;
    EXPECT_EQ(profile["frames"], 31);        // the menu's frame, then 30
    EXPECT_EQ(profile["physicsSteps"], 25);  // 31 frames of 1/60 s in steps of 0.02 s
    double phasesMs = 0;
    for (const char* phase : {"input", "startUps", "behaviourPhysicsSteps", "physicsSteps", "contactDelivery",
                              "frameUpdates", "routines", "lateUpdates", "removals", "frameEnd"}) {
        ASSERT_TRUE(profile["phases"].contains(phase)) << phase;
        EXPECT_EQ(profile["phases"][phase]["frames"], 31) << phase;
        EXPECT_GE(profile["phases"][phase]["worstMs"].get<double>(), 0) << phase;
        phasesMs += profile["phases"][phase]["totalMs"].get<double>();
    }
    EXPECT_FALSE(profile["phases"].contains("drawing"));  // nothing is drawn headless
    EXPECT_NEAR(phasesMs, profile["frame"]["totalMs"].get<double>(), 1e-3);
}

TEST_F(ProgramTest, WithoutADisplayItPlaysARoundHeadless) {
    Result r = Run("--seed 11");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r, "No display: running headless.")) << r.output;
    EXPECT_TRUE(Has(r, "seed 11")) << r.output;
    // The autopilot's round in an arena, summed up; its recording goes to
    // the per-user folder, its progress to a copy that is thrown away.
    EXPECT_TRUE(Has(r, "Headless run: scene ")) << r.output;
    EXPECT_TRUE(Has(r, "Round: arena ")) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/xdg/slowmo/slowmo-arena/replays"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/xdg/slowmo/slowmo-arena/progress.db"));
}

TEST_F(ProgramTest, UnusableDataFolderStopsTheGameBeforeItPlays) {
    std::ofstream(dir_ + "/a-file") << "not a folder";
    Result r = Run("--headless --frames 3 --data-dir '" + dir_ + "/a-file'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Has(r, "cannot be used")) << r.output;
    Result scene = Run("--headless --frames 3 --scene 9 --data-dir '" + dir_ + "/data'");
    EXPECT_EQ(scene.exitCode, 1) << scene.output;
    EXPECT_TRUE(Has(scene, "There is no scene 9")) << scene.output;
}

namespace {

// The coins of the last round the run reported.
int LastRoundCoins(const std::string& output) {
    size_t at = output.rfind("Round: ");
    if (at == std::string::npos) return -1;
    at = output.find(", coins ", at);
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 8);
}

int StoredCoins(const std::string& dataDir) {
    if (!world::ProgressStore::Open(dataDir + "/progress.db")) return -1;
    int coins = world::ProgressStore::ReadInt("Coin");
    world::ProgressStore::Close();
    return coins;
}

}  // namespace

// However a run ends, the coins of the round being played are in the store,
// and in the state dump's copy of it: the last of its frames, or the system
// asking it to end.
TEST_F(ProgramTest, TheRoundsCoinsAreStoredHoweverTheRunEnds) {
    struct Case {
        const char* name;
        const char* frames;
        const char* signal;  // sent half a second after the start, or none
    };
    const Case cases[] = {{"its last frame", "3000", nullptr},
                          {"a termination request", "100000000", "TERM"},
                          {"an interrupt", "100000000", "INT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = dir_ + "/data-" + c.frames + (c.signal ? c.signal : "");
        std::string dump = data + "-state.json";
        std::string run = "--headless --autopilot --seed 3 --scene 1 --frames " + std::string(c.frames) +
                          " --data-dir '" + data + "' --dump-state '" + dump + "'";
        Result r;
        if (!c.signal) {
            r = Run(run);
        } else {
            // In the background so that the shell can signal it.
            std::string command =
                "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                "XDG_DATA_HOME='" +
                dir_ + "/xdg' '" SLOWMO_BINARY "' " + run + " & pid=$!; sleep 0.5; kill -" + c.signal +
                " $pid; wait $pid";
            r = testsupport::RunCommand(command);
            EXPECT_TRUE(Has(r, "Interrupted.")) << r.output;
        }
        ASSERT_EQ(r.exitCode, 0) << r.output;
        int reported = LastRoundCoins(r.output);
        ASSERT_GT(reported, 0) << r.output;
        EXPECT_EQ(StoredCoins(data), reported) << r.output;
        std::ifstream in(dump);
        nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(state.is_object()) << r.output;
        EXPECT_EQ(state["store"].value("Coin", -1), reported) << state.dump();
    }
}

namespace {

// Everything in a data folder but its recordings, byte for byte.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        std::string relative = std::filesystem::relative(entry.path(), folder).string();
        if (relative.rfind("replays", 0) == 0 || !entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        out[relative] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

}  // namespace

// Rounds the player did not play (the autopilot's, a loadout's, the balance
// runs) leave the player's progress, high score and leaderboard as they
// were; and the start log holds only what a player would want to read.
TEST_F(ProgramTest, RunsThePlayerDidNotPlayLeaveTheirProgressAlone) {
    const std::string own = dir_ + "/xdg/slowmo/slowmo-arena";
    std::filesystem::create_directories(own);
    ASSERT_TRUE(world::ProgressStore::Open(own + "/progress.db"));
    world::ProgressStore::WriteInt("Coin", 77);
    world::ProgressStore::WriteInt("HighScore", 10);
    world::ProgressStore::Close();
    const auto before = FolderContents(own);

    const std::string runs[] = {"--headless --autopilot --frames 3000 --seed 3 --scene 1",
                                "--headless --seed 4",  // the autopilot's round of two minutes
                                // Nobody at the controls: the player dies, uncounted.
                                "--headless --frames 1500 --seed 3 --scene 1",
                                "--headless --frames 300 --seed 3 --scene 1 --loadout regen",
                                "--balance 1 --scene 1 --loadout none --balance-out '" + dir_ + "/balance'"};
    for (const std::string& run : runs) {
        SCOPED_TRACE(run);
        Result r = Run(run);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(FolderContents(own), before) << r.output;
        EXPECT_FALSE(Has(r, "Interactable")) << r.output;
    }
    // Named, the data folder is the one played on.
    Result named = Run("--headless --autopilot --frames 3000 --seed 3 --scene 1 --data-dir '" + own + "'");
    ASSERT_EQ(named.exitCode, 0) << named.output;
    EXPECT_NE(FolderContents(own), before);
}

// A scene so crowded that one frame takes many seconds: a termination
// request or an interrupt inside it ends the run within a second or so,
// with the signal's status, and the store keeps every coin committed before.
TEST_F(ProgramTest, ASignalInsideALongFrameEndsTheRunAndKeepsTheStore) {
    std::string assets = dir_ + "/assets";
    std::filesystem::copy(SLOWMO_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    {
        std::ifstream in(assets + "/scenes/arena1.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        nlohmann::json crate = {{"name", "Crate"},
                                {"components", {{{"kind", "RigidBody"}}, {{"kind", "BoxCollider"}, {"size", {1, 1}}}}}};
        for (int i = 0; i < 1900; ++i) scene["objects"].push_back(crate);
        std::ofstream(assets + "/scenes/arena1.json") << scene.dump();
    }
    const struct {
        const char* signal;
        int status;
    } cases[] = {{"TERM", 128 + 15}, {"INT", 128 + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        std::string data = dir_ + "/data-" + c.signal;
        Result first = Run("--headless --autopilot --seed 3 --scene 1 --frames 3000 --data-dir '" + data + "'");
        ASSERT_EQ(first.exitCode, 0) << first.output;
        int before = StoredCoins(data);
        ASSERT_GT(before, 0) << first.output;
        // Bounded, so that a run that never ends fails instead of hanging.
        std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SLOWMO_ASSETS='" + assets +
            "' XDG_DATA_HOME='" + dir_ +
            "/xdg' timeout -s KILL 60 '" SLOWMO_BINARY "' --headless --autopilot --scene 1 --frames 100 --data-dir '" +
            data + "' & pid=$!; sleep 1.5; kill -" + c.signal + " $pid; wait $pid";
        Result r = testsupport::RunCommand(command);
        EXPECT_EQ(r.exitCode, c.status) << r.output;
        EXPECT_EQ(StoredCoins(data), before) << r.output;
    }
}
