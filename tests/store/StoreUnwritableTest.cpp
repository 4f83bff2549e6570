// A valid store that cannot be written, whatever stops it: the player's
// progress still shows, nothing is written, and the log says why and, where
// it can, how to save again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "engine/core/Log.h"
#include "store/TempFolder.h"
#include "support/SmallDisk.h"
#include "world/ProgressStore.h"

namespace {

namespace fs = std::filesystem;
using store_test::ReadBytes;
using store_test::WriteBytes;
using world::ProgressStore;

// A store written by the game, closed, holding 1000 coins.
void WriteStore(const std::string& path) {
    // ASSERT_TRUE returns only from this helper, so a caller carries on after a failure here. The
    // test body stops on HasFatalFailure() once the case is made.
    ASSERT_TRUE(ProgressStore::Open(path));
    ProgressStore::WriteInt("Coin", 1000);
    ProgressStore::WriteText("CurrentGun", "uzi");
    // Close is checked so that a case never starts from a store that failed to save. Reset then
    // clears the process-wide state, so the test's later Open has to get its values from the file.
    ASSERT_TRUE(ProgressStore::Close());
    ProgressStore::Reset();
}

// Runs `sql` on a plain SQLite connection, apart from ProgressStore. The pointer's deleter closes
// the connection, so a lock taken by `sql` can last as long as a copy of the pointer does.
std::shared_ptr<sqlite3> Connect(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message is streamed above before it is freed; on success it is still null, which
    // sqlite3_free accepts.
    sqlite3_free(error);
    return {db, sqlite3_close};
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The paths of one test run. They are known only once the temporary folder exists, so cases take
// them as an argument.
struct Where {
    std::string folder, path;  // path: folder/data/progress.db
};

// What a case leaves: the file whose bytes must not change, and whatever must
// live while the store is open (a lock, a mounted disk).
struct Made {
    std::string watched;
    // shared_ptr<void> keeps the deleter it was created with, so dropping it closes the connection
    // or unmounts the disk without this struct knowing the type.
    std::shared_ptr<void> held;
};

// One way for a store to be unwritable: `make` sets it up, and `said` builds the text that the log
// line must contain.
struct Case {
    const char* name;
    std::function<Made(const Where&)> make;
    std::function<std::string(const Where&)> said;  // in the one log line
    // GoogleTest finds this by argument lookup and prints the case's name in place of the object's
    // raw bytes.
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// The store on a disk of its own; empty `held` when none can be mounted.
std::shared_ptr<testsupport::SmallDisk> Disk(const Where& w) {
    // Mounts 512 kilobytes over the store's own folder, which must already exist. Files written
    // there before the mount would be hidden by it, so cases call this before they write the
    // store.
    auto disk = std::make_shared<testsupport::SmallDisk>(fs::path(w.path).parent_path().string(), 512);
    if (!disk->mounted()) return nullptr;
    return disk;
}

// The last coins only in the -wal, as a killed run leaves them, with no -shm
// (gone with a reboot's temporary files, or never copied with a backup).
void LeaveTheCoinsInTheWal(const std::string& path) {
    WriteStore(path);
    {
        // The order leaves two different values: 31 is checkpointed into the main file and the
        // -wal is emptied, then 1000 goes to the -wal alone. A reader that ignores the -wal would
        // show 31.
        auto run = Connect(path, "UPDATE progress SET value = 31 WHERE key = 'Coin'");
        sqlite3_exec(run.get(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        // Closing the last connection normally checkpoints the -wal and deletes it, which would
        // move the 1000 into the main file.
        sqlite3_db_config(run.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
        sqlite3_exec(run.get(), "UPDATE progress SET value = 1000 WHERE key = 'Coin'", nullptr, nullptr, nullptr);
    }
    fs::remove(path + "-shm");
    // ReadBytes gives an empty string for a missing file, so this fails for an absent -wal as well
    // as an empty one.
    EXPECT_GT(ReadBytes(path + "-wal").size(), 0u);
}

// Puts a link where SQLite would keep a side file, such as progress.db-wal. The link's target is
// the watched file, so a write that followed the link would change the bytes being compared.
Made LinkBeside(const Where& w, const char* suffix) {
    WriteStore(w.path);
    WriteBytes(w.folder + "/mine", "mine");
    fs::create_symlink(w.folder + "/mine", w.path + suffix);
    return {w.folder + "/mine", nullptr};
}

class StoreUnwritable : public ::testing::TestWithParam<Case> {
protected:
    store_test::TempFolder folder;
    // Uses `folder`, so it must stay declared after it: members are initialised in the order of
    // declaration.
    Where where{folder.path(), folder / "data/progress.db"};
};

TEST_P(StoreUnwritable, ItsProgressShowsAndNothingIsWritten) {
    fs::create_directories(fs::path(where.path).parent_path());
    // A local of the test body, so the lock is released or the disk unmounted before the fixture
    // removes the folder.
    Made made = GetParam().make(where);
    // Both fields are empty only when a case returned Made{} because its disk could not be
    // mounted. The cases with a linked side file hold nothing but do name a watched file.
    if (!made.held && made.watched.empty())
        GTEST_SKIP() << "no small disk can be mounted here (it needs root with the right to mount)";
    ASSERT_FALSE(HasFatalFailure());
    std::string before = ReadBytes(made.watched);
    // Without this, a wrong path would read as empty both times and the comparison at the end
    // would prove nothing.
    ASSERT_FALSE(before.empty());

    // Starts after the case is made, so lines logged while writing the store are not counted.
    engine::Log::Capture log;
    ASSERT_TRUE(ProgressStore::Open(where.path));
    EXPECT_TRUE(ProgressStore::ReadOnly());
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 1000);
    EXPECT_EQ(ProgressStore::ReadText("CurrentGun"), "uzi");
    EXPECT_EQ(ProgressStore::Trouble(), "Progress is read-only: nothing is saved");
    // Fatal, because the next checks index the first line.
    ASSERT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
    EXPECT_NE(log.lines()[0].find(GetParam().said(where)), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("its progress plays, but nothing is saved"), std::string::npos) << log.lines()[0];

    // The new value is kept in memory: Commit reports that it was not saved, yet reading gives 5,
    // and Close still succeeds.
    ProgressStore::WriteInt("Coin", 5);
    EXPECT_FALSE(ProgressStore::Commit());
    EXPECT_EQ(ProgressStore::ReadInt("Coin"), 5) << "the game plays on";
    EXPECT_TRUE(ProgressStore::Close()) << "nothing was to be saved";
    EXPECT_EQ(ReadBytes(made.watched), before);
    EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreUnwritable,
    ::testing::Values(
        Case{"AnotherProgramsExclusiveLock",
             [](const Where& w) {
                 // The UPDATE leaves the values as they are but is still a write, so it takes the
                 // lock, and exclusive mode keeps it after the statement ends. Returning the
                 // connection in Made holds it through the test.
                 WriteStore(w.path);
                 // Another program that keeps the file to itself until it ends.
                 auto lock = Connect(w.path, "PRAGMA locking_mode=EXCLUSIVE; UPDATE meta SET value = value");
                 return Made{w.path, lock};
             },
             [](const Where& w) { return w.path + " is locked by another program"; }},
        Case{"AFullDiskWithTheCoinsInTheWal",
             [](const Where& w) {
                 auto disk = Disk(w);
                 if (!disk) return Made{};
                 LeaveTheCoinsInTheWal(w.path);
                 // Filling comes last, since the store and its -wal need room to be written first.
                 disk->Fill();
                 return Made{w.path, disk};
             },
             [](const Where& w) { return w.path + " cannot be read for writing (disk I/O error)"; }},
        Case{"AReadOnlyDiskWithTheCoinsInTheWal",
             [](const Where& w) {
                 auto disk = Disk(w);
                 if (!disk) return Made{};
                 LeaveTheCoinsInTheWal(w.path);
                 // The disk turns read-only only after the store and its -wal are in place.
                 EXPECT_TRUE(disk->MakeReadOnly());
                 return Made{w.path, disk};
             },
             [](const Where& w) { return w.path + " is in a folder that cannot be written"; }},
        Case{"AReadOnlyDisk",
             [](const Where& w) {
                 auto disk = Disk(w);
                 if (!disk) return Made{};
                 WriteStore(w.path);
                 EXPECT_TRUE(disk->MakeReadOnly());
                 return Made{w.path, disk};
             },
             [](const Where& w) { return w.path + " is in a folder that cannot be written"; }},
        Case{"ALinkAtTheStore",
             [](const Where& w) {
                 std::string real = w.folder + "/elsewhere/real.db";
                 // The store is made at the real path first and linked afterwards, so WriteStore
                 // itself never goes through the link.
                 fs::create_directories(w.folder + "/elsewhere");
                 WriteStore(real);
                 fs::create_symlink(real, w.path);
                 // Nothing is made beside the link's target either.
                 auto names = std::make_shared<std::set<std::string>>(Names(w.folder + "/elsewhere"));
                 EXPECT_EQ(*names, std::set<std::string>{"real.db"});
                 return Made{real, names};
             },
             [](const Where& w) {
                 // Must match the path built in `make`, because the expected message quotes it.
                 std::string real = w.folder + "/elsewhere/real.db";
                 return w.path + " is a link to " + real +
                        ", and the store is never written through a link: its progress plays, but nothing is saved; "
                        "to save again, put the file itself in the link's place (mv '" +
                        real + "' '" + w.path + "')";
             }},
        Case{"ALinkAtItsWal", [](const Where& w) { return LinkBeside(w, "-wal"); },
             [](const Where& w) { return "to save again, remove the link (rm '" + w.path + "-wal')"; }},
        Case{"ALinkAtItsShm", [](const Where& w) { return LinkBeside(w, "-shm"); },
             [](const Where& w) { return "to save again, remove the link (rm '" + w.path + "-shm')"; }},
        Case{"ALinkAtItsJournal", [](const Where& w) { return LinkBeside(w, "-journal"); },
             [](const Where& w) { return "to save again, remove the link (rm '" + w.path + "-journal')"; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
