/*
 * Checks what the progress store promises its callers: typed reads with defaults, values that
 * survive closing and reopening, and writes that wait in memory until a commit saves them
 * together. The store is reached through static calls, so its state is shared, and a test picks
 * its file by opening the fixture's path. Reads through the store cannot tell memory from disk, so
 * two helpers look at the file from outside, one counting rows over a second connection and one
 * counting transactions in the write-ahead log. Where a value must come from the file, the test
 * resets the store before reopening it.
 */
#include "world/ProgressStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include "engine/core/Log.h"
#include "store/TempFolder.h"

namespace {

using store_test::ReadBytes;
using store_test::TempFolder;
using world::ProgressStore;

// Rows in the file as another connection sees them.
int RowsInFile(const std::string& path) {
    // A failed prepare leaves the statement null, and stepping a null statement yields an error
    // code, not a row. The result is then -1, which keeps a missing table apart from an empty one.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM progress", -1, &count, nullptr);
    int rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
    // The statement goes first: sqlite3_close refuses to close a connection that still has one.
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

// The log stores its integers most significant byte first, so 00 00 10 00 reads as 4096. Going
// through uint8_t stops a byte above 127 from being sign-extended into the higher bits.
uint32_t BigEndian(const std::string& bytes, size_t at) {
    auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Committed transactions in the write-ahead log: frames that carry the
// database size are commit frames; the salts tell current frames from stale.
int CommitsInLog(const std::string& path) {
    std::string wal = ReadBytes(path + "-wal");
    if (wal.size() < 32) return 0;
    // The log opens with a 32-byte header that holds the page size at offset 8. A frame is a
    // 24-byte header and one page, so 4096-byte pages give frames of 4120 bytes.
    size_t frame = 24 + BigEndian(wal, 8);
    int commits = 0;
    // An incomplete frame at the end of the log fails this bound and is not counted.
    for (size_t at = 32; at + frame <= wal.size(); at += frame) {
        bool current = wal.compare(at + 8, 8, wal, 16, 8) == 0;
        if (current && BigEndian(wal, at + 4) != 0) ++commits;
    }
    return commits;
}

class ProgressStoreTest : public ::testing::Test {
protected:
    // Declared before the path, whose initializer uses it.
    TempFolder folder;
    // Missing parent folders are created on open.
    std::string path = folder / "data/slowmo/progress.db";
};

TEST_F(ProgressStoreTest, UnwrittenKeysAndKeysOfTheOtherKindReadAsDefaults) {
    ASSERT_TRUE(ProgressStore::Open(path));
    ProgressStore::WriteInt("Coin", 7);
    ProgressStore::WriteText("CurrentBullet", "bullet");
    // The first pass reads what was just written and the second what came back from the file, so
    // defaults and kinds must hold for both.
    for (int reopened = 0; reopened < 2; ++reopened) {
        SCOPED_TRACE(reopened ? "after reopening" : "before closing");
        EXPECT_EQ(ProgressStore::ReadInt("HighScore"), 0);
        EXPECT_EQ(ProgressStore::ReadText("CurrentGun"), "");
        EXPECT_EQ(ProgressStore::ReadInt("coin"), 0) << "keys are case-sensitive";
        EXPECT_EQ(ProgressStore::ReadText("Coin"), "");
        EXPECT_EQ(ProgressStore::ReadInt("CurrentBullet"), 0);
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), 7);
        ProgressStore::Close();
        ASSERT_TRUE(ProgressStore::Open(path));
    }
}

TEST_F(ProgressStoreTest, WritesReadBackAtOnceAndAfterReopening) {
    struct Case {
        std::string key;
        ProgressStore::Value value;
    };
    // Covers both int32 limits, empty text, non-ASCII names and SQL text that must be kept as
    // plain data. The explicit length 7 keeps what follows an embedded nul: "ü" takes two bytes,
    // then the nul, then four letters.
    const std::vector<Case> cases = {
        {"Coin", int32_t(0)},
        {"HighScore", INT32_MAX},
        {"DeathCount", INT32_MIN},
        {"Weapon3", int32_t(-1)},
        {"CurrentBullet", std::string("explosionBullet")},
        {"CurrentGun", std::string()},
        {"newHıghscoreText", std::string("ü\0tail", 7)},
        {"Robert'); DROP TABLE progress;--", std::string("' OR '1'='1")},
        {std::string("nul\0key", 7), int32_t(42)},
    };
    auto write = [](const Case& c) {
        if (const auto* number = std::get_if<int32_t>(&c.value))
            ProgressStore::WriteInt(c.key, *number);
        else
            ProgressStore::WriteText(c.key, std::get<std::string>(c.value));
    };
    auto expectAll = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const Case& c : cases) {
            if (const auto* number = std::get_if<int32_t>(&c.value))
                EXPECT_EQ(ProgressStore::ReadInt(c.key), *number) << c.key;
            else
                EXPECT_EQ(ProgressStore::ReadText(c.key), std::get<std::string>(c.value)) << c.key;
        }
    };

    ASSERT_TRUE(ProgressStore::Open(path));
    ProgressStore::WriteInt("Coin", 500);  // last value wins
    ProgressStore::WriteText("CurrentGun", "glock");
    ProgressStore::Commit();
    // Overwrites the committed 500 with 0 and "glock" with empty text. Both equal the defaults for
    // unwritten keys, so a store that skipped such writes would bring the old values back.
    for (const Case& c : cases) write(c);
    expectAll("before commit");
    ProgressStore::Close();
    expectAll("after close");
    // Closing left the values readable, so memory is cleared here to make the next reads depend on
    // the file.
    ProgressStore::Reset();
    EXPECT_EQ(ProgressStore::ReadInt("HighScore"), 0);
    ASSERT_TRUE(ProgressStore::Open(path));
    expectAll("after reopening");
    EXPECT_EQ(ProgressStore::Snapshot().size(), cases.size());
    EXPECT_EQ(ProgressStore::FilePath(), path);
}

TEST_F(ProgressStoreTest, AKeyRewrittenWithTheOtherKindKeepsTheLastOne) {
    ASSERT_TRUE(ProgressStore::Open(path));
    ProgressStore::WriteInt("music", 1);
    ProgressStore::Commit();
    ProgressStore::WriteText("music", "on");
    ProgressStore::Close();
    ASSERT_TRUE(ProgressStore::Open(path));
    EXPECT_EQ(ProgressStore::ReadText("music"), "on");
    EXPECT_EQ(ProgressStore::ReadInt("music"), 0);
}

TEST_F(ProgressStoreTest, PendingWritesReachTheFileInOneTransactionAtCommit) {
    ASSERT_TRUE(ProgressStore::Open(path));
    ProgressStore::WriteInt("Coin", 1);
    ProgressStore::Commit();
    ASSERT_EQ(RowsInFile(path), 1);
    // Taken as a baseline because opening the store may have logged transactions of its own.
    int commits = CommitsInLog(path);

    ProgressStore::WriteInt("Coin", 2);
    ProgressStore::WriteInt("HighScore", 30);
    ProgressStore::WriteInt("DeathCount", 0);
    ProgressStore::WriteText("CurrentBullet", "bullet");
    EXPECT_EQ(RowsInFile(path), 1) << "nothing is written before the commit";
    EXPECT_EQ(CommitsInLog(path), commits);

    ProgressStore::Commit();
    // The existing "Coin" row is updated and three rows are added; "DeathCount" gets one although
    // its value is 0.
    EXPECT_EQ(RowsInFile(path), 4);
    EXPECT_EQ(CommitsInLog(path), commits + 1);

    ProgressStore::Commit();
    ProgressStore::WriteInt("Coin", 2);  // same value: nothing to save
    ProgressStore::Commit();
    EXPECT_EQ(CommitsInLog(path), commits + 1);
}

TEST_F(ProgressStoreTest, ABatchThatCannotBeSavedStaysPendingAndIsLoggedOnce) {
    ASSERT_TRUE(ProgressStore::Open(path));
    ProgressStore::WriteInt("Coin", 1);
    ProgressStore::Commit();

    // Another copy of the game holding the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Takes the write lock at once, without waiting for a first write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine::Log::Capture log;
    ProgressStore::WriteInt("Coin", 2);
    ProgressStore::Commit();
    ProgressStore::WriteText("CurrentGun", "glock");
    ProgressStore::Commit();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 2);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ProgressStore::Commit();
    EXPECT_EQ(RowsInFile(path), 2);
    // Drops the values held in memory, so the reads below show what the late commit saved.
    ProgressStore::Reset();
    ASSERT_TRUE(ProgressStore::Open(path));
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 2);
    EXPECT_EQ(ProgressStore::ReadText("CurrentGun"), "glock");
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ProgressStoreTest, WithoutAFileTheStoreWorksInMemory) {
    EXPECT_EQ(ProgressStore::FilePath(), "");
    ProgressStore::WriteInt("Coin", 3);
    ProgressStore::WriteText("CurrentGun", "glock");
    ProgressStore::Commit();
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 3);
    EXPECT_EQ(ProgressStore::ReadText("CurrentGun"), "glock");
    ProgressStore::Reset();
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 0);
}

}  // namespace
