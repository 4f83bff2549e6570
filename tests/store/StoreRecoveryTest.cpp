// Files the store cannot use: set aside untouched, or left alone while the
// store runs in memory.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <set>

#include "engine/core/Log.h"
#include "store/TempFolder.h"
#include "support/FailingDisk.h"
#include "world/ProgressStore.h"

namespace {

using store_test::ReadBytes;
using store_test::TempFolder;
using store_test::WriteBytes;
using world::ProgressStore;

// The SQL may hold several statements. A failed ASSERT returns from this helper alone, so the
// calling test carries on.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message stays null when the SQL succeeds, and sqlite3_free accepts null.
    sqlite3_free(error);
    sqlite3_close(db);
}

// A store written by the game itself, closed.
void WriteGoodStore(const std::string& path, int keys) {
    // Writes one text key for each index and "Coin" on top, so a count of 1 gives two rows. The
    // final reset saves them and clears memory, so later reads must come from the file.
    ASSERT_TRUE(ProgressStore::Open(path));
    for (int i = 0; i < keys; ++i) ProgressStore::WriteText("Skin" + std::to_string(i), std::string(40, 'x'));
    ProgressStore::WriteInt("Coin", 900);
    ProgressStore::Reset();
}

// The set-aside copies of `path` (without their -wal/-shm companions).
std::vector<std::string> AsideFiles(const std::string& path) {
    // For "progress.db" this matches names that start with "progress.db.corrupt-". The directory
    // is listed in no fixed order, so callers that expect several copies must not depend on their
    // positions.
    std::string prefix = std::filesystem::path(path).filename().string() + ".corrupt-";
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        std::string name = entry.path().filename().string();
        bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.starts_with(prefix) && !companion) found.push_back(entry.path().string());
    }
    return found;
}

// One way of spoiling the store's file. The function puts the bad file at the given path before
// the store is opened, and the name labels the test case.
struct BadFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    // GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
    // struct.
    friend void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }
};

class StoreRecoveryTest : public ::testing::TestWithParam<BadFile> {
protected:
    TempFolder folder;
    std::string path = folder / "progress.db";
};

TEST_P(StoreRecoveryTest, ABadFileIsMovedAsideIntactAndAnEmptyStoreTakesItsPlace) {
    GetParam().make(path);
    // Read before the store is opened, since opening moves the file away; these bytes are what the
    // set-aside copy must match.
    std::string before = ReadBytes(path);
    std::string logBefore = ReadBytes(path + "-wal");
    // A failed ASSERT inside a case's function leaves just that function, so this stops the test
    // if no file was made.
    ASSERT_FALSE(before.empty());
    std::set<std::string> companionsBefore;
    // The cases differ in which companions they leave behind, so those present are noted now and
    // compared with the set-aside ones later.
    for (const char* suffix : {"-wal", "-shm"})
        if (std::filesystem::exists(path + suffix)) companionsBefore.insert(suffix);

    engine::Log::Capture log;
    ASSERT_TRUE(ProgressStore::Open(path));
    std::vector<std::string> aside = AsideFiles(path);
    // Both counts must be exact before the first elements are used below.
    ASSERT_EQ(aside.size(), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(aside[0]), std::string::npos) << log.lines()[0];
    EXPECT_EQ(ReadBytes(aside[0]), before);
    EXPECT_EQ(ReadBytes(aside[0] + "-wal"), logBefore);
    EXPECT_EQ(log.lines()[0].find('\n'), std::string::npos) << "one line: " << log.lines()[0];
    // The companions the game's own look at the file made are not set aside with it.
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_EQ(std::filesystem::exists(aside[0] + suffix), companionsBefore.contains(suffix)) << suffix;
    // Nothing from the bad file may leak into the new store, not even rows that were still
    // readable.
    EXPECT_TRUE(ProgressStore::Snapshot().empty());

    ProgressStore::WriteInt("Coin", 12);
    // Closing and reopening proves that the replacement was written as a proper store and is not
    // taken for a bad file in its turn.
    ProgressStore::Close();
    ASSERT_TRUE(ProgressStore::Open(path));
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 12);
    EXPECT_EQ(log.lines().size(), 1u) << "the new store is valid";
}

// Gives the same bytes for the same size, starting 13, 151, which is not how an SQLite file
// begins. A longer result starts with the shorter one, so contents differ between sizes by length
// alone.
std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7919 + 13) % 251);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, StoreRecoveryTest,
    ::testing::Values(
        BadFile{"Garbage", [](const std::string& p) { WriteBytes(p, Garbage(5000)); }},
        BadFile{"ShortText", [](const std::string& p) { WriteBytes(p, "Coin=500\n"); }},
        BadFile{"ForeignSchema",
                [](const std::string& p) {
                    // A sound SQLite database that lacks the store's own tables, so checking the
                    // file's integrity is not enough to reject it.
                    RunSql(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
                }},
        BadFile{"ForeignSchemaInItsLog",
                [](const std::string& p) {
                    // Left as a crashed program leaves it: the rows only in the -wal file.
                    sqlite3* db = nullptr;
                    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
                    // Closing the last connection would normally copy the log into the main file
                    // and delete it; this switch prevents that. The null has to be cast because
                    // the function is variadic and expects a pointer there.
                    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
                    sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr,
                                 nullptr, nullptr);
                    sqlite3_close(db);
                    // Makes sure the log really outlived the close, or the case would not test
                    // what it is named for.
                    ASSERT_GT(ReadBytes(p + "-wal").size(), 0u);
                }},
        BadFile{"NewerFormat",
                [](const std::string& p) {
                    WriteGoodStore(p, 1);
                    // Everything but the format number is as the game wrote it, so the store has
                    // to look at that number to refuse the file.
                    RunSql(p, "UPDATE meta SET value = 2 WHERE name = 'format'");
                }},
        BadFile{"ValueOfTheWrongKind",
                [](const std::string& p) {
                    WriteGoodStore(p, 1);
                    // The row is labelled as an integer but holds text. SQLite accepts the insert,
                    // so the store has to check the value against its label when it loads.
                    RunSql(p, "INSERT INTO progress VALUES('HighScore', 'int', 'lots')");
                }},
        BadFile{"DamagedPages",
                [](const std::string& p) {
                    // With 300 values of 40 characters the file grows past four pages, which the
                    // size check below confirms.
                    WriteGoodStore(p, 300);
                    std::string bytes = ReadBytes(p);
                    size_t page = 4096;
                    ASSERT_GT(bytes.size(), 4 * page);
                    // Starts at the second page and leaves the first intact, so the file header
                    // still looks right and the damage lies in the pages behind it.
                    for (size_t i = page; i < bytes.size(); ++i) bytes[i] = char(0xA5);
                    WriteBytes(p, bytes);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoreRecovery, EachBadFileGetsItsOwnAsideName) {
    TempFolder folder;
    std::string path = folder / "progress.db";
    engine::Log::Capture log;
    std::set<std::string> written, kept;
    for (int round = 0; round < 3; ++round) {
        // Sizes 600, 601 and 602 give three different contents, so the copies can be told apart.
        std::string bytes = Garbage(600 + round);
        written.insert(bytes);
        WriteBytes(path, bytes);
        ASSERT_TRUE(ProgressStore::Open(path));
        // The replacement store from this round has to be closed before the next round overwrites
        // its file.
        ProgressStore::Reset();
    }
    // Comparing contents as sets avoids depending on names or listing order. If one copy had
    // overwritten another, a content would be missing here.
    for (const std::string& aside : AsideFiles(path)) kept.insert(ReadBytes(aside));
    EXPECT_EQ(kept, written);
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(StoreRecovery, AnUnusablePathFallsBackToMemoryWithOneLogLine) {
    TempFolder folder;
    WriteBytes(folder / "blocker", "not a folder");
    // The first path needs a folder where a regular file already stands, so its parent cannot be
    // created; the second names no file at all.
    for (std::string path : {folder / "blocker/progress.db", std::string()}) {
        SCOPED_TRACE(path);
        engine::Log::Capture log;
        EXPECT_FALSE(ProgressStore::Open(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
        EXPECT_EQ(ProgressStore::FilePath(), "");

        ProgressStore::WriteInt("Coin", 4);
        ProgressStore::Commit();
        ProgressStore::Close();
        // The value outlives both the commit and the close, because without a file memory is the
        // one place that holds it. Neither call adds a log line.
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), 4);
        EXPECT_EQ(log.lines().size(), 1u);
        ProgressStore::Reset();
    }
    EXPECT_EQ(ReadBytes(folder / "blocker"), "not a folder");
}

// Only where there is truly nothing does the store start empty, and it says
// so; what is there but is no store file is set aside intact.
TEST(StoreRecovery, WhatIsNoStoreFileIsSetAsideAndNothingIsSaidToBeNothing) {
    // Each case sets up what stands at the path, the text expected in the single log line and a
    // check of the set-aside item. A null check means that nothing is expected to be set aside.
    struct Case {
        const char* name;
        std::function<void(const TempFolder&, const std::string& path)> make;
        std::string said;
        std::function<void(const TempFolder&, const std::string& aside)> kept;
    };
    const Case cases[] = {
        {"nothing", [](const TempFolder&, const std::string&) {}, "there is no store at ", nullptr},
        {"a directory",
         [](const TempFolder&, const std::string& p) {
             std::filesystem::create_directory(p);
             WriteBytes(p + "/inside", "mine");
         },
         "is a directory, not a store; moved it to ",
         [](const TempFolder&, const std::string& aside) { EXPECT_EQ(ReadBytes(aside + "/inside"), "mine"); }},
        {"a link to nothing",
         [](const TempFolder& f, const std::string& p) { std::filesystem::create_symlink(f / "gone/progress.db", p); },
         "/gone/progress.db, which does not exist, not a store; moved it to ",
         [](const TempFolder& f, const std::string& aside) {
             // is_symlink looks at the link itself, whereas exists would follow it to the missing
             // target and report false.
             EXPECT_TRUE(std::filesystem::is_symlink(aside));
             EXPECT_FALSE(std::filesystem::exists(f / "gone")) << "nothing is made where the link pointed";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::string path = folder / "progress.db";
        c.make(folder, path);
        engine::Log::Capture log;
        // Opening succeeds in each of these cases, unlike with an unusable path, because the place
        // can be cleared and a new store made there.
        ASSERT_TRUE(ProgressStore::Open(path));
        ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_NE(log.lines()[0].find(c.said), std::string::npos) << log.lines()[0];
        std::vector<std::string> aside = AsideFiles(path);
        ASSERT_EQ(aside.size(), c.kept ? 1u : 0u);
        if (c.kept) c.kept(folder, aside[0]);
        // The new store must be a working file at the same path, so a value is saved and read back
        // from it.
        ProgressStore::WriteInt("Coin", 12);
        ASSERT_TRUE(ProgressStore::Close());
        ASSERT_TRUE(ProgressStore::Open(path));
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), 12);
        ProgressStore::Reset();
    }
}

// A backup restored beside the -wal of another store of the same schema: the
// quick check passed it, and the game played on rows of the other store over
// its own index. The log's page of rows holds another store's rows.
TEST(StoreRecovery, AnotherStoresWalIsCaughtAndTheStoresOwnProgressReadBack) {
    TempFolder folder;
    std::string path = folder / "progress.db", other = folder / "other.db";
    ASSERT_TRUE(ProgressStore::Open(path));
    ProgressStore::WriteInt("Coin", 89);
    ProgressStore::WriteInt("HighScore", 12);
    ProgressStore::WriteInt("WeaponID", 2);
    // Closes the first store with its rows saved in the main file, before the second one is opened
    // through the same static interface.
    ProgressStore::Reset();
    ASSERT_TRUE(ProgressStore::Open(other));
    ProgressStore::WriteInt("Coin", 5);
    ProgressStore::WriteText("Skin0", "red");
    ProgressStore::Reset();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        // Keeps the update in the other store's log after the close, so there is a log left to
        // copy.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
        EXPECT_EQ(sqlite3_exec(db, "UPDATE progress SET value = 6 WHERE key = 'Coin'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // SQLite finds a log by its name beside the database, so this one is now taken for the first
    // store's and its pages would hide that store's own.
    std::filesystem::copy_file(other + "-wal", path + "-wal");
    // Both files are kept as they stand now, to show later that they were moved together and
    // unchanged.
    std::string before = ReadBytes(path), wal = ReadBytes(path + "-wal");
    ASSERT_FALSE(wal.empty());

    engine::Log::Capture log;
    ASSERT_TRUE(ProgressStore::Open(path));
    EXPECT_FALSE(ProgressStore::ReadOnly());
    // The store's own 89 has to come back, not the 6 that the foreign log holds for the same key.
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 89);
    EXPECT_EQ(ProgressStore::ReadInt("HighScore"), 12);
    EXPECT_EQ(ProgressStore::ReadInt("WeaponID"), 2);
    // This key was written to the other store alone, so any text here would mean that its rows had
    // been taken over.
    EXPECT_EQ(ProgressStore::ReadText("Skin0"), "");
    std::vector<std::string> aside = AsideFiles(path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), before);
    EXPECT_EQ(ReadBytes(aside[0] + "-wal"), wal);
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    // The one line has to name the failed check, the place where the pair went and the rescue; the
    // 3 keys are "Coin", "HighScore" and "WeaponID".
    for (const std::string& said : {std::string("(integrity check: "), aside[0] + " with its -wal",
                                    std::string("its progress (3 keys) was read back")})
        EXPECT_NE(log.lines()[0].find(said), std::string::npos) << said << " in " << log.lines()[0];

    // Saving and reopening shows that the rebuilt store takes new writes and keeps the rescued
    // values next to them.
    ProgressStore::WriteInt("Coin", 90);
    ASSERT_TRUE(ProgressStore::Close());
    ASSERT_TRUE(ProgressStore::Open(path));
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 90);
    EXPECT_EQ(ProgressStore::ReadInt("HighScore"), 12);
    EXPECT_EQ(log.lines().size(), 1u) << "the store read back is sound";
    ProgressStore::Reset();
}

// A store that cannot be written used to mean no game (a folder named on the
// command line) or a silent empty store.
TEST(StoreRecovery, AReadOnlyStoreIsReadAndNeverWritten) {
    TempFolder folder;
    std::string path = folder / "progress.db";
    WriteGoodStore(path, 1);
    std::string before = ReadBytes(path);
    {
        // The disk and the log capture live in this block, so the checks after it run without
        // them.
        testsupport::FailingDisk disk;
        disk.readOnly = true;
        engine::Log::Capture log;
        ASSERT_TRUE(ProgressStore::Open(path));
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), 900);
        EXPECT_TRUE(ProgressStore::ReadOnly());
        EXPECT_EQ(ProgressStore::Trouble(), "Progress is read-only: nothing is saved");
        ProgressStore::WriteInt("Coin", 5);
        ProgressStore::Commit();
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), 5) << "the game plays on";
        // Unlike a failed save on a full disk, the changed coin value does not count as lost here,
        // so closing reports success.
        EXPECT_TRUE(ProgressStore::Close()) << "nothing was to be saved";
        // Comparing the whole list also proves that the write, the commit and the close logged
        // nothing more.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"ProgressStore: " + path +
                                                        " is read-only: its progress plays, but nothing is saved"});
        EXPECT_TRUE(AsideFiles(path).empty());
    }
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_TRUE(ProgressStore::Open(path));
    // The 5 written above lived in memory alone, so a normal reopening finds the saved 900.
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 900);
    ProgressStore::Reset();
}

}  // namespace
