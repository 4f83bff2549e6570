// The game installed under a fresh prefix, as a package would lay it out:
// the program finds its own copy of the assets from any working folder, and
// the desktop finds its entry and icons.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/RunCommand.h"

namespace fs = std::filesystem;

namespace {

using Result = testsupport::CommandResult;

Result Shell(const std::string& command) {
    return testsupport::RunCommand(command);
}

bool Has(const Result& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

// Installs once for the whole suite; every test reads the same prefix.
class InstallTest : public ::testing::Test {
protected:
    // The result of the install is kept, not checked here: each test asserts on `install_` first,
    // so a failed install shows its output there.
    static void SetUpTestSuite() {
        // A writable array, because mkdtemp replaces the six X's in place with the name it picked.
        char pattern[] = "/tmp/slowmo-install-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        prefix_ = root_ + "/prefix";
        // The SLOWMO_ macros are string literals that join their neighbours at compile time. The
        // single quotes keep a path with spaces as one word for the shell.
        install_ = Shell("'" SLOWMO_CMAKE "' --install '" SLOWMO_BUILD_DIR "' --prefix '" + prefix_ + "'");
        // RunInstalled changes into this folder first; if it did not exist, the `&&` there would
        // keep the program from starting.
        fs::create_directories(root_ + "/elsewhere");
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    // The installed program, started from a folder that has nothing of the
    // game in it, without a display and without the assets override.
    static Result RunInstalled(const std::string& args) {
        // `args` goes to the shell as it stands, so one string can carry several options, and a
        // caller has to quote the paths in it. XDG_DATA_HOME points below `root_`, so whatever is
        // written there goes away with the suite.
        return Shell("cd '" + root_ +
                     "/elsewhere' && env -u SLOWMO_ASSETS -u DISPLAY -u WAYLAND_DISPLAY "
                     "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                     root_ + "/xdg' '" + prefix_ + "/bin/slowmo-arena' " + args);
    }

    // Static because gtest builds a new fixture object for each test, while the installation is
    // shared.
    static std::string root_, prefix_;
    static Result install_;
};

std::string InstallTest::root_, InstallTest::prefix_;
Result InstallTest::install_;

// Collects the key=value lines of the [Desktop Entry] group and drops those of other groups. A
// file that cannot be opened gives an empty map, and a repeated key keeps its last value.
std::map<std::string, std::string> DesktopEntry(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    std::string line, group;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            group = line;
            continue;
        }
        // Splits at the first '=' only, so a value may hold more of them: "Exec=a --b=c" gives the
        // key "Exec" and the value "a --b=c".
        auto eq = line.find('=');
        if (group == "[Desktop Entry]" && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

}  // namespace

TEST_F(InstallTest, InstalledProgramPlaysFromItsOwnAssets) {
    ASSERT_EQ(install_.exitCode, 0) << install_.output;
    std::string assets = prefix_ + "/share/slowmo-arena/assets";
    ASSERT_TRUE(fs::is_regular_file(prefix_ + "/bin/slowmo-arena"));
    for (const char* file : {"scenes/menu.json", "scenes/arena1.json", "pictures/player_skin0.txt"})
        EXPECT_TRUE(fs::is_regular_file(assets + "/" + file)) << file;
    EXPECT_FALSE(fs::exists(assets + "/desktop")) << "the desktop entry is installed where desktops look, only";

    Result run = RunInstalled("--headless --frames 30 --data-dir '" + root_ + "/data'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The newline closes the path, so a longer path that merely starts with this one does not
    // match.
    EXPECT_TRUE(Has(run, "Assets: " + assets + "\n")) << run.output;
    EXPECT_TRUE(Has(run, "Headless run: scene 0, 30 frames")) << run.output;

    // Without its installed menu the program fails and names the installed
    // folder: it read nothing from the source tree.
    fs::rename(assets + "/scenes/menu.json", root_ + "/menu.json");
    Result broken = RunInstalled("--headless --frames 30 --data-dir '" + root_ + "/data'");
    // Put back before the checks, since the other tests read the same prefix.
    fs::rename(root_ + "/menu.json", assets + "/scenes/menu.json");
    EXPECT_NE(broken.exitCode, 0) << broken.output;
    EXPECT_TRUE(Has(broken, "Scene 0 failed to load (assets: " + assets + ")")) << broken.output;
}

TEST_F(InstallTest, DesktopFindsTheEntryAndItsIcons) {
    ASSERT_EQ(install_.exitCode, 0) << install_.output;
    // Looking up a missing key with [] yields an empty string, so an absent entry fails its
    // comparison below instead of crashing.
    auto entry = DesktopEntry(prefix_ + "/share/applications/slowmo-arena.desktop");
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "Slowmo Arena");
    EXPECT_EQ(entry["Exec"], "slowmo-arena");
    EXPECT_EQ(entry["Icon"], "slowmo-arena");
    EXPECT_EQ(entry["Categories"], "Game;ActionGame;");

    for (int size : {32, 48, 64, 128, 256}) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::string path = prefix_ + "/share/icons/hicolor/" + name + "/apps/slowmo-arena.png";
        SDL_Surface* icon = IMG_Load(path.c_str());
        ASSERT_NE(icon, nullptr) << path << ": " << IMG_GetError();
        // RGBA32 names the order of the bytes in memory, so alpha is the fourth byte of a pixel on
        // any machine. The conversion makes a new surface, and the loaded one can be freed at
        // once.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(icon);
        ASSERT_NE(rgba, nullptr);
        EXPECT_EQ(rgba->w, size) << name;
        EXPECT_EQ(rgba->h, size) << name;
        // The picture stands on a clear background: corners transparent,
        // the middle drawn.
        auto alpha = [&](int x, int y) {
            // `pitch` is the length of a row in bytes, which may include padding, so it is used
            // instead of width times 4. With size 32 and a pitch of 128, the last corner reads
            // byte 31 * 128 + 31 * 4 + 3 = 4095, the last of 4096.
            return static_cast<const uint8_t*>(rgba->pixels)[size_t(y) * rgba->pitch + size_t(x) * 4 + 3];
        };
        EXPECT_EQ(alpha(0, 0), 0) << name;
        EXPECT_EQ(alpha(size - 1, size - 1), 0) << name;
        EXPECT_EQ(alpha(size / 2, size / 2), 255) << name;
        SDL_FreeSurface(rgba);
    }
}

TEST_F(InstallTest, HelpListsEveryOptionAndVersionNamesIt) {
    ASSERT_EQ(install_.exitCode, 0) << install_.output;
    Result help = RunInstalled("--help");
    EXPECT_EQ(help.exitCode, 0);
    // The two spaces before and the one after make each option match whole: the line for
    // "--balance-out DIR" cannot stand in for "--balance N".
    for (const char* option : {"--headless", "--autopilot", "--frames N", "--seed N", "--data-dir DIR", "--scene N",
                               "--screenshot FILE", "--replay FILE", "--dump-state FILE", "--loadout NAME",
                               "--balance N", "--balance-out DIR", "--version", "--help"})
        EXPECT_TRUE(Has(help, std::string("  ") + option + " ")) << option << "\n" << help.output;
    Result version = RunInstalled("--version");
    EXPECT_EQ(version.exitCode, 0);
    // Compares the whole output, so one extra line printed at start-up would fail this.
    EXPECT_EQ(version.output, "slowmo-arena " SLOWMO_VERSION "\n");
}
