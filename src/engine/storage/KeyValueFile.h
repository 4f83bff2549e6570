#pragma once
// One SQLite database file holding a map from text keys to 32-bit integers or
// texts. The only place that talks to SQLite.
//
// Schema (format version 1):
//   meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL)
//       one row ('format', 1)
//   progress(key TEXT PRIMARY KEY,
//            kind TEXT NOT NULL CHECK(kind IN ('int','text')),
//            value)
//       kind 'int' holds an integer in the 32-bit signed range,
//       kind 'text' holds a text
//
// The file runs in WAL mode with synchronous=NORMAL: a committed transaction
// survives the process being killed; only a power loss may drop the last few.
// Every row is loaded into memory at open; the file is then only written, one
// transaction per batch, and a write is an upsert, so replaying a batch whose
// commit outcome was unknown is harmless.
//
// A file that is not a database, fails its integrity check or holds any
// other schema is never written: it is renamed aside to
// "<path>.corrupt-<time>" (with the -wal, -shm and -journal companions it
// had; those the open itself made are deleted), the log names the new path,
// and an empty store is created at `path`. So is a directory or a link to
// nothing at `path`. When a -wal was beside the failing file and the main
// file alone is a valid store (a backup restored beside a stale or foreign
// log), a copy of the main file becomes the store instead.
//
// A valid store that cannot be written (a read-only file, folder or disk, a
// full disk, another program's lock) is read for the run and never written:
// with its -wal where that can be read without writing (beside the file, or
// from a private copy of both), else from the main file alone. So is a store that is a link, or has a link at a
// companion's name: nothing is written through a link, and the log says how to save again.
//
// A commit waits a couple of milliseconds at most for another connection's
// lock; a batch that could not have it fails and is simply applied again.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::storage {

class KeyValueFile {
public:
    using Value = std::variant<int32_t, std::string>;
    using Rows = std::map<std::string, Value, std::less<>>;
    // As the file holds them, each key once, in no order.
    using Loaded = std::vector<std::pair<std::string, Value>>;

    // Opens or creates the store at `path`, creating missing parent folders.
    // Returns null when no file can be used (the log says why); the caller
    // then keeps its values in memory only.
    static std::unique_ptr<KeyValueFile> Open(const std::string& path);

    ~KeyValueFile();
    KeyValueFile(const KeyValueFile&) = delete;
    KeyValueFile& operator=(const KeyValueFile&) = delete;

    // The rows found at open; moved out, so call once.
    Loaded TakeLoaded() { return std::move(loaded_); }

    // Writes every row of `batch` in one transaction, the new value replacing
    // the old. False when the transaction failed and nothing was written (the
    // first failure of a run of failures is logged).
    bool Apply(const Rows& batch);

    const std::string& Path() const { return path_; }
    // Opened for reading only: Apply() writes nothing and fails.
    bool ReadOnly() const { return readOnly_; }
    // The last Apply() failed only because another connection held the lock.
    bool Locked() const { return locked_; }
    // For the last commits, with no frame to hold up: Apply() then waits up
    // to a second for another connection's lock.
    void WaitLongerForLocks();

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

    KeyValueFile(std::string path, sqlite3* db, Loaded loaded, bool readOnly);
    bool Prepare();
    bool Execute(sqlite3_stmt* statement);
    bool Upsert(std::string_view key, const Value& value);

    std::string path_;
    sqlite3* db_ = nullptr;
    Statement begin_;
    Statement commit_;
    Statement rollback_;
    Statement upsert_;
    Loaded loaded_;
    bool failing_ = false;
    bool locked_ = false;
    bool readOnly_ = false;
};

}  // namespace engine::storage
