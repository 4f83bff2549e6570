// A data folder that its user cannot write to (chmod 555): the run shows the
// player's progress, says that nothing will be kept and ends well, whether the
// folder is named on the command line or is the default one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "support/RunCommand.h"
#include "support/TempFolder.h"
#include "world/ProgressStore.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Root writes everywhere: as root the program runs as nobody, on files that
// nobody owns.
std::string AsAnOrdinaryUser(const std::string& folder) {
    if (geteuid() != 0) return "";
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (lchown(entry.path().c_str(), 65534, 65534) != 0) return "cannot hand the files to nobody";
    if (chown(folder.c_str(), 65534, 65534) != 0) return "cannot hand the files to nobody";
    return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
}

TEST(ReadOnlyFolder, TheProgressShowsAndTheRunSaysNothingIsKept) {
    if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "running as root without setpriv: no ordinary user to run the game as";
    struct Case {
        const char* name;
        const char* dataFolder;  // inside the test's folder
        bool named;              // given as --data-dir
    } cases[] = {
        {"--data-dir", "data", true},
        // The player's own run: a window (on SDL's window-less driver), since
        // a headless run without a folder plays on a copy.
        {"the default folder", "xdg/slowmo/slowmo-arena", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder folder("slowmo-readonly");
        std::string data = folder / c.dataFolder, store = data + "/progress.db";
        ASSERT_TRUE(world::ProgressStore::Open(store));
        world::ProgressStore::WriteInt("Coin", 1000);
        ASSERT_TRUE(world::ProgressStore::Close());
        world::ProgressStore::Reset();
        fs::create_directories(folder / "out");
        chmod(folder.path().c_str(), 0755);
        std::string user = AsAnOrdinaryUser(folder.path());
        ASSERT_EQ(user.find("cannot"), std::string::npos) << user;
        ASSERT_EQ(chmod(data.c_str(), 0555), 0);
        std::string before = ReadFile(store);

        testsupport::CommandResult r = testsupport::RunCommand(
            user + "env -u WAYLAND_DISPLAY " + (c.named ? "-u DISPLAY" : "DISPLAY=:none") +
            " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + folder / "xdg" + "' '" SLOWMO_BINARY "' " +
            (c.named ? "--headless " : "") + "--frames 3 --seed 1 --dump-state '" + folder / "out/state.json" + "'" +
            (c.named ? " --data-dir '" + data + "'" : std::string()));
        chmod(data.c_str(), 0755);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        for (const std::string& said :
             {store + " is in a folder that cannot be written: its progress plays, but nothing is saved",
              "Progress: " + store + " (read-only: nothing will be saved)"})
            EXPECT_NE(r.output.find(said), std::string::npos) << said << " in:\n" << r.output;
        nlohmann::json state = nlohmann::json::parse(ReadFile(folder / "out/state.json"), nullptr, false);
        ASSERT_TRUE(state.is_object()) << r.output;
        EXPECT_EQ(state["store"].value("Coin", 0), 1000);
        EXPECT_EQ(ReadFile(store), before);
    }
}

}  // namespace
