// A disk that fills up under the store: what could not be saved stays in
// memory and goes with the next commit, the player is told, and nothing is
// lost without a word.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "store/TempFolder.h"
#include "support/FailingDisk.h"
#include "world/ProgressStore.h"

namespace {

using world::ProgressStore;

class StoreDiskFull : public ::testing::Test {
protected:
    StoreDiskFull() {
        EXPECT_TRUE(ProgressStore::Open(path));
        ProgressStore::WriteInt("Coin", 31);
        ProgressStore::Commit();
        log.Clear();
    }
    ~StoreDiskFull() override { ProgressStore::Reset(); }
    int CoinOnDisk() {
        ProgressStore::Close();
        EXPECT_TRUE(ProgressStore::Open(path));
        return ProgressStore::ReadInt("Coin");
    }

    store_test::TempFolder folder;
    std::string path = folder / "progress.db";
    testsupport::FailingDisk disk;
    engine::Log::Capture log;
};

TEST_F(StoreDiskFull, AFailedCommitIsKeptAndGoesWithTheNextOne) {
    disk.full = true;
    ProgressStore::WriteInt("Coin", 33);
    for (int frame = 0; frame < 3; ++frame) ProgressStore::Commit();
    ASSERT_GT(disk.refusedWrites, 0);
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 33) << "the game plays on with what it was given";
    EXPECT_EQ(ProgressStore::Trouble(), "Progress could not be saved");
    ASSERT_EQ(log.lines().size(), 1u) << "one line, not one a frame";
    EXPECT_NE(log.lines()[0].find("could not save to " + path), std::string::npos) << log.lines()[0];

    disk.full = false;
    ProgressStore::WriteInt("HighScore", 5);
    ProgressStore::Commit();
    EXPECT_EQ(ProgressStore::Trouble(), "");
    EXPECT_EQ(CoinOnDisk(), 33);
    EXPECT_EQ(ProgressStore::ReadInt("HighScore"), 5);
}

// The last commit, at exit, used to fail without a word: the file kept 31
// coins where the round had ended with 33.
TEST_F(StoreDiskFull, WritesLostAtCloseAreReported) {
    ProgressStore::WriteInt("Coin", 33);
    ProgressStore::WriteText("CurrentGun", "uzi");
    disk.full = true;
    EXPECT_FALSE(ProgressStore::Close());
    ASSERT_EQ(log.lines().size(), 2u) << ::testing::PrintToString(log.lines());
    EXPECT_NE(log.lines()[0].find("could not save to " + path), std::string::npos) << log.lines()[0];
    EXPECT_EQ(log.lines()[1],
              "ProgressStore: 2 changed keys could not be saved to " + path + " before it closed; they are lost");
    disk.full = false;
    ASSERT_TRUE(ProgressStore::Open(path));
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 31);
    EXPECT_TRUE(ProgressStore::Close()) << "nothing pending: nothing lost";
}

}  // namespace
