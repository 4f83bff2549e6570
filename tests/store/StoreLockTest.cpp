// Another program holding the store's write lock in the middle of a run: a
// frame's commit waits a couple of milliseconds at most, the writes wait in
// memory, and they go with the first commit after the lock is let go.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "store/TempFolder.h"
#include "support/FailingDisk.h"
#include "world/ProgressStore.h"

namespace {

using world::ProgressStore;

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

TEST(StoreLock, CommitsUnderAnotherProgramsLockWaitMillisecondsAndLoseNothing) {
    store_test::TempFolder folder;
    std::string path = folder / "progress.db";
    testsupport::FailingDisk disk;  // counts the waits
    ASSERT_TRUE(ProgressStore::Open(path));
    ProgressStore::WriteInt("Coin", 1);
    ASSERT_TRUE(ProgressStore::Commit());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_TRUE(Exec(other, "BEGIN IMMEDIATE"));
    engine::Log::Capture log;
    ProgressStore::WriteInt("Coin", 2);
    ProgressStore::WriteText("CurrentGun", "uzi");
    constexpr int kFrames = 5;
    for (int frame = 0; frame < kFrames; ++frame) EXPECT_FALSE(ProgressStore::Commit()) << frame;
    // SQLite asks its file layer for every pause it makes while it waits.
    EXPECT_GT(disk.sleptMicroseconds, 0);
    EXPECT_LE(disk.sleptMicroseconds / kFrames, 3000) << "microseconds a frame waits for the lock";
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 2);
    EXPECT_EQ(ProgressStore::Trouble(), "Progress waits: another program holds the store");
    ASSERT_EQ(log.lines().size(), 1u) << "one line, not one a frame";
    EXPECT_NE(log.lines()[0].find("database is locked"), std::string::npos) << log.lines()[0];

    ASSERT_TRUE(Exec(other, "ROLLBACK"));
    sqlite3_close(other);
    EXPECT_TRUE(ProgressStore::Commit());
    EXPECT_EQ(ProgressStore::Trouble(), "");
    ASSERT_TRUE(ProgressStore::Close());
    ASSERT_TRUE(ProgressStore::Open(path));
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 2);
    EXPECT_EQ(ProgressStore::ReadText("CurrentGun"), "uzi");
}

// The last commit has no frame to hold up: it waits for a lock that the
// other program lets go soon after.
TEST(StoreLock, WritesPendingAtCloseWaitForALockLetGoSoonAfter) {
    store_test::TempFolder folder;
    std::string path = folder / "progress.db";
    ASSERT_TRUE(ProgressStore::Open(path));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_TRUE(Exec(other, "BEGIN IMMEDIATE"));
    ProgressStore::WriteInt("Coin", 7);
    EXPECT_FALSE(ProgressStore::Commit());
    std::thread letGo([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Exec(other, "ROLLBACK");
        sqlite3_close(other);
    });
    EXPECT_TRUE(ProgressStore::Close());
    letGo.join();
    ASSERT_TRUE(ProgressStore::Open(path));
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 7);
}

}  // namespace
