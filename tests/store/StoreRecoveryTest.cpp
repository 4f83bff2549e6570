// Files the store cannot use: set aside untouched, or left alone while the
// store runs in memory.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <set>

#include "world/ProgressStore.h"
#include "engine/core/Log.h"
#include "store/TempFolder.h"

namespace {

using core::ProgressStore;
using store_test::ReadBytes;
using store_test::TempFolder;
using store_test::WriteBytes;

void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A store written by the game itself, closed.
void WriteGoodStore(const std::string& path, int keys) {
    ASSERT_TRUE(ProgressStore::Open(path));
    for (int i = 0; i < keys; ++i) ProgressStore::WriteText("Skin" + std::to_string(i), std::string(40, 'x'));
    ProgressStore::WriteInt("Coin", 900);
    ProgressStore::Reset();
}

// The set-aside copies of `path` (without their -wal/-shm companions).
std::vector<std::string> AsideFiles(const std::string& path) {
    std::string prefix = std::filesystem::path(path).filename().string() + ".corrupt-";
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        std::string name = entry.path().filename().string();
        bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.starts_with(prefix) && !companion) found.push_back(entry.path().string());
    }
    return found;
}

struct BadFile {
    const char* name;
    std::function<void(const std::string& path)> make;
    friend void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }
};

class StoreRecoveryTest : public ::testing::TestWithParam<BadFile> {
protected:
    TempFolder folder;
    std::string path = folder / "progress.db";
};

TEST_P(StoreRecoveryTest, ABadFileIsMovedAsideIntactAndAnEmptyStoreTakesItsPlace) {
    GetParam().make(path);
    std::string before = ReadBytes(path);
    std::string logBefore = ReadBytes(path + "-wal");
    ASSERT_FALSE(before.empty());

    engine::Log::Capture log;
    ASSERT_TRUE(ProgressStore::Open(path));
    std::vector<std::string> aside = AsideFiles(path);
    ASSERT_EQ(aside.size(), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(aside[0]), std::string::npos) << log.lines()[0];
    EXPECT_EQ(ReadBytes(aside[0]), before);
    EXPECT_EQ(ReadBytes(aside[0] + "-wal"), logBefore);
    EXPECT_TRUE(ProgressStore::Snapshot().empty());

    ProgressStore::WriteInt("Coin", 12);
    ProgressStore::Close();
    ASSERT_TRUE(ProgressStore::Open(path));
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 12);
    EXPECT_EQ(log.lines().size(), 1u) << "the new store is valid";
}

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
                    RunSql(p, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
                }},
        BadFile{"ForeignSchemaInItsLog",
                [](const std::string& p) {
                    // Left as a crashed program leaves it: the rows only in the -wal file.
                    sqlite3* db = nullptr;
                    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
                    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
                    sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr,
                                 nullptr, nullptr);
                    sqlite3_close(db);
                    ASSERT_GT(ReadBytes(p + "-wal").size(), 0u);
                }},
        BadFile{"NewerFormat",
                [](const std::string& p) {
                    WriteGoodStore(p, 1);
                    RunSql(p, "UPDATE meta SET value = 2 WHERE name = 'format'");
                }},
        BadFile{"ValueOfTheWrongKind",
                [](const std::string& p) {
                    WriteGoodStore(p, 1);
                    RunSql(p, "INSERT INTO progress VALUES('HighScore', 'int', 'lots')");
                }},
        BadFile{"DamagedPages",
                [](const std::string& p) {
                    WriteGoodStore(p, 300);
                    std::string bytes = ReadBytes(p);
                    size_t page = 4096;
                    ASSERT_GT(bytes.size(), 4 * page);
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
        std::string bytes = Garbage(600 + round);
        written.insert(bytes);
        WriteBytes(path, bytes);
        ASSERT_TRUE(ProgressStore::Open(path));
        ProgressStore::Reset();
    }
    for (const std::string& aside : AsideFiles(path)) kept.insert(ReadBytes(aside));
    EXPECT_EQ(kept, written);
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST(StoreRecovery, AnUnusablePathFallsBackToMemoryWithOneLogLine) {
    TempFolder folder;
    WriteBytes(folder / "blocker", "not a folder");
    std::filesystem::create_directory(folder / "taken");
    for (std::string path : {folder / "blocker/progress.db", folder / "taken", std::string()}) {
        SCOPED_TRACE(path);
        engine::Log::Capture log;
        EXPECT_FALSE(ProgressStore::Open(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
        EXPECT_EQ(ProgressStore::FilePath(), "");

        ProgressStore::WriteInt("Coin", 4);
        ProgressStore::Commit();
        ProgressStore::Close();
        EXPECT_EQ(ProgressStore::ReadInt("Coin"), 4);
        EXPECT_EQ(log.lines().size(), 1u);
        ProgressStore::Reset();
    }
    EXPECT_EQ(ReadBytes(folder / "blocker"), "not a folder");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken"));
    EXPECT_TRUE(AsideFiles(folder / "taken").empty());
}

}  // namespace
