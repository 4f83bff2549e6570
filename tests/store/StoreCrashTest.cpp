// A game killed at any moment keeps a valid file holding what it had
// committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/core/Log.h"
#include "store/TempFolder.h"
#include "world/ProgressStore.h"

namespace {

using store_test::TempFolder;
using world::ProgressStore;

// Commits frame after frame, "Coin" and "Frame" together, and reports each
// committed coin value through `report`. Never returns.
[[noreturn]] void PlayUntilKilled(const std::string& path, int report) {
    engine::Log::SetQuiet(true);
    // _exit leaves the forked child without running the parent's exit handlers. The codes 2 and 3
    // show up in the parent as a child that was not killed by the signal.
    if (!ProgressStore::Open(path)) _exit(2);
    for (int32_t coin = ProgressStore::ReadInt("Coin");;) {
        ++coin;
        ProgressStore::WriteInt("Coin", coin);
        ProgressStore::WriteText("Frame", std::to_string(coin));
        ProgressStore::Commit();
        // Reporting comes after the commit, so a value the parent receives has already been
        // committed.
        if (write(report, &coin, sizeof coin) != sizeof coin) _exit(3);
    }
}

// A pipe may deliver fewer bytes than asked for, so reading goes on until the value is whole.
// False means the pipe ended or failed, and the value may then be partly overwritten.
bool ReadCoin(int fd, int32_t& coin) {
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&coin);
    while (got < sizeof coin) {
        ssize_t n = read(fd, bytes + got, sizeof coin - got);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

TEST(StoreCrash, AKilledGameLeavesAValidFileWithItsLastCommits) {
    TempFolder folder;
    std::string path = folder / "progress.db";
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    int32_t previous = 0;
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            PlayUntilKilled(path, pipeEnds[1]);
        }
        // If the parent kept this end open, the pipe would not end when the child dies and the
        // draining loop below would hang.
        close(pipeEnds[1]);

        int frames = std::uniform_int_distribution(1, 150)(random);
        int32_t reported = previous;
        for (int i = 0; i < frames && ReadCoin(pipeEnds[0], reported); ++i) {}
        usleep(std::uniform_int_distribution(0, 3000)(random));
        kill(child, SIGKILL);
        // Collects reports still in the pipe after the kill. The separate variable keeps a failed
        // read from spoiling the last full value.
        for (int32_t coin; ReadCoin(pipeEnds[0], coin);) reported = coin;
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

        engine::Log::Capture log;
        ASSERT_TRUE(ProgressStore::Open(path));
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
        int32_t coin = ProgressStore::ReadInt("Coin");
        // The kill may land inside a commit the child never got to report.
        EXPECT_GE(coin, reported);
        // With 40 as the last report, the file may hold 40 or 41: the child reports one commit
        // before it starts the next.
        EXPECT_LE(coin, reported + 1);
        EXPECT_GT(coin, previous);
        EXPECT_EQ(ProgressStore::ReadText("Frame"), std::to_string(coin)) << "one transaction per frame";
        previous = coin;
        // Clears the parent's store so that the next trial's child starts from the file.
        ProgressStore::Reset();
    }
}

}  // namespace
