#include "engine/storage/KeyValueFile.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/core/FileCopy.h"
#include "engine/core/Log.h"
#include "engine/storage/AsideName.h"
#include "engine/storage/StoreInspection.h"

namespace engine::storage {

namespace {

void Say(const std::string& line) {
    engine::Log::Write("ProgressStore: " + line);
}

namespace fs = std::filesystem;

// Also a signal: OpenUsable compares the error with this text to decide whether to open again for
// reading.
constexpr const char* kReadOnly = "the file is read-only";

// How long a statement waits for another connection's lock. At open a whole
// wait is fine; in a frame a lock held longer than this is tried again next
// frame, with the writes kept in memory meanwhile.
constexpr int kOpenWaitMs = 50;
constexpr int kFrameWaitMs = 2;
constexpr int kClosingWaitMs = 1000;

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// A URI for `path` with the given query, for the read-only ways of opening.
std::string FileUri(const std::string& path, const char* query) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    std::string plain = ec ? path : absolute.lexically_normal().string();
    std::string uri = "file:";
    for (unsigned char c : plain) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?" + query;
}

sqlite3* OpenDatabase(const std::string& name, int flags, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    bool readOnly = (flags & SQLITE_OPEN_READWRITE) && rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1;
    if (rc != SQLITE_OK || readOnly) {
        // SQLite quietly falls back to reading a write-protected file.
        error = readOnly ? kReadOnly : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kOpenWaitMs);
    // Closing must not checkpoint a file that is about to be moved aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
    return db;
}

// Opens the file itself for writing, never through a link.
sqlite3* OpenForWriting(const std::string& path, std::string& error) {
    return OpenDatabase(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, error);
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db);
    // The message was allocated by SQLite and must be given back through its own free.
    sqlite3_free(message);
    return false;
}

bool Configure(sqlite3* db, bool fresh, std::string& error) {
    // These run before any BEGIN, because SQLite cannot switch to WAL inside a transaction.
    if (!Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", error)) return false;
    // The file has been accepted by now, so the checkpoint at close that OpenDatabase turned off
    // is allowed again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, static_cast<int*>(nullptr));
    if (!fresh) return true;
    // The tables and the format row come in one transaction: if the game dies halfway, the next
    // open finds an empty database and not half a schema, which would be judged invalid.
    std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateMeta + "; " + kCreateProgress +
                         "; INSERT INTO meta(name, value) VALUES('format', " + std::to_string(kFormatVersion) +
                         "); COMMIT";
    if (Exec(db, create.c_str(), error)) return true;
    std::string ignored;
    // Execution stops at the first failing statement, which can leave the transaction open. The
    // rollback's own error is dropped so that the first cause is the one reported.
    Exec(db, "ROLLBACK", ignored);
    return false;
}

bool Usable(const StoreInspection& found) {
    return found.state == StoreInspection::State::Valid || found.state == StoreInspection::State::Empty;
}

bool Taken(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

bool HoldsBytes(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec)) && fs::file_size(path, ec) > 0 && !ec;
}

void RemoveCompanions(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : kCompanions) fs::remove(path + suffix, ignored);
}

// Renames the file and the companions it had before the game opened it to a
// name not yet taken; those the game's own open just made are deleted.
// Empty on failure.
std::string MoveAside(const std::string& path, const std::set<std::string>& hadCompanions, std::string& error) {
    std::string target = storage::AsideName(path, "corrupt");
    std::error_code ec;
    // The main file goes first. If that fails, the loop below skips the companions, so they stay
    // beside the file they belong to.
    fs::rename(path, target, ec);
    for (const char* suffix : kCompanions) {
        if (ec || !Taken(path + suffix)) continue;
        // A -wal file from before may hold committed changes that the main file lacks. It gets the
        // target's name plus its suffix, which is where SQLite looks for it.
        if (hadCompanions.contains(suffix))
            fs::rename(path + suffix, target + suffix, ec);
        else
            fs::remove(path + suffix, ec);
    }
    if (!ec) return target;
    error = "cannot move it aside: " + ec.message();
    return "";
}

// What lies at the path before the store opens it, said in the log: a
// directory or a link to nothing is no store and is set aside (intact);
// nothing at all is a first run.
bool SetAsideWhatIsNoFile(const std::string& path, std::string& error) {
    std::error_code ec;
    fs::file_status link = fs::symlink_status(path, ec);
    // The status is that of the link itself, so a link to nothing counts as present and reaches
    // the checks below.
    if (!fs::exists(link)) {
        Say("there is no store at " + path + "; started an empty one");
        return true;
    }
    std::string what;
    if (fs::is_symlink(link) && !fs::exists(fs::status(path, ec)))
        what = "a link to " + fs::read_symlink(path, ec).string() + ", which does not exist";
    else if (fs::is_directory(fs::status(path, ec)))
        what = "a directory";
    // Anything else, such as an ordinary file or a link to one, is left for the inspection to
    // judge.
    if (what.empty()) return true;
    std::string target = MoveAside(path, {}, error);
    if (target.empty()) {
        error = path + " is " + what + " and " + error;
        return false;
    }
    Say(path + " is " + what + ", not a store; moved it to " + target + " and started an empty store");
    return true;
}

// SQLite makes its -wal and -shm beside the file, so a writable file in a
// folder that is not still cannot be written.
bool FolderIsWritable(const std::string& path) {
    std::string parent = fs::path(path).parent_path().string();
    return access(parent.empty() ? "." : parent.c_str(), W_OK | X_OK) == 0;
}

bool MakeParentFolders(const std::string& path, std::string& error) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name such as "a.db" has an empty parent and needs no folder.
    if (parent.empty() || std::filesystem::is_directory(parent, ec)) return true;
    std::filesystem::create_directories(parent, ec);
    if (!ec) return true;
    error = "cannot create " + parent.string() + ": " + ec.message();
    return false;
}

// How a store that will not be written is read.
enum class Reading {
    WithItsLog,    // its -wal too, without making or changing any file
    MainFileOnly,  // the main file as last checkpointed, touching no companion nor lock
};

// The game checkpoints and removes its -wal when it closes, so a -wal that
// holds anything at open is a crash's, or another store's: only then is the
// file given the whole check, which a big store pays for at every start.
StoreInspection::Check CheckFor(const std::string& path, Reading reading) {
    bool withLog = reading == Reading::WithItsLog && HoldsBytes(path + "-wal");
    return withLog ? StoreInspection::Check::Whole : StoreInspection::Check::Quick;
}

// Reads a store that will not be written; the connection is closed again.
// False when it cannot be read as a store (`error` says why).
bool ReadOnlyRows(const std::string& path, Reading reading, KeyValueFile::Loaded& rows, std::string& error) {
    const char* query = reading == Reading::WithItsLog ? "mode=ro&readonly_shm=1" : "immutable=1";
    sqlite3* db = OpenDatabase(FileUri(path, query), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, error);
    if (!db) return false;
    StoreInspection found = StoreInspection::Of(db, CheckFor(path, reading));
    sqlite3_close(db);
    if (!Usable(found)) {
        error = found.reason;
        return false;
    }
    rows = std::move(found.rows);
    return true;
}

// A -wal that cannot be read beside its file, where SQLite finds no -shm and
// can make none (a read-only folder or disk): a private copy of both is read
// instead, in the temporary folder, and thrown away.
bool ReadCopyWithItsLog(const std::string& path, KeyValueFile::Loaded& rows, std::string& error) {
    std::error_code ec;
    std::string folder = (fs::temp_directory_path(ec) / "slowmo-store-copy-XXXXXX").string();
    if (ec || !mkdtemp(folder.data())) return false;
    std::string copy = folder + "/progress.db";
    bool read = CopyFileBytes(path, copy, ec) && CopyFileBytes(path + "-wal", copy + "-wal", ec);
    sqlite3* db = read ? OpenDatabase(copy, SQLITE_OPEN_READWRITE, error) : nullptr;
    read = db != nullptr;
    if (db) {
        StoreInspection found = StoreInspection::Of(db, StoreInspection::Check::Whole);
        sqlite3_close(db);
        read = Usable(found);
        if (read)
            rows = std::move(found.rows);
        else
            error = found.reason;
    }
    fs::remove_all(folder, ec);
    return read;
}

// Why a store is not written, and how to make it writable again (may be
// empty).
struct NotWritten {
    std::string why, recovery;
};

// The store's progress for a run that keeps nothing: through its log when it
// can be, else from the main file alone.
bool OpenForReading(const std::string& path, const NotWritten& reason, Reading reading, KeyValueFile::Loaded& rows,
                    std::string& error) {
    const std::string& why = reason.why;
    bool read = reading == Reading::WithItsLog && ReadOnlyRows(path, Reading::WithItsLog, rows, error);
    if (!read && reading == Reading::WithItsLog && HoldsBytes(path + "-wal"))
        read = ReadCopyWithItsLog(path, rows, error);
    bool older = false;
    if (!read) {
        std::string firstError = error;
        read = ReadOnlyRows(path, Reading::MainFileOnly, rows, error);
        older = read && HoldsBytes(path + "-wal");
        if (!read && reading == Reading::WithItsLog) error = firstError;
    }
    if (!read) {
        error = why + "; " + error;
        return false;
    }
    Say(path + " " + why + ": its progress plays, but nothing is saved" +
        (older ? " (read from the main file alone: what its -wal adds is not shown)" : "") +
        (reason.recovery.empty() ? "" : "; " + reason.recovery));
    return true;
}

// A link at the store, or beside it where SQLite keeps its companions: the
// store is never written through a link, since what it would change is some
// other file, and SQLite itself refuses a linked companion. Empty when there
// is none.
NotWritten LinkAtOrBeside(const std::string& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        std::string target = fs::read_symlink(path, ec).string();
        return {"is a link to " + target + ", and the store is never written through a link",
                "to save again, put the file itself in the link's place (mv '" + target + "' '" + path + "')"};
    }
    for (const char* suffix : kCompanions) {
        std::string companion = path + suffix;
        if (!fs::is_symlink(fs::symlink_status(companion, ec))) continue;
        std::string target = fs::read_symlink(companion, ec).string();
        return {"has a link beside it at " + companion + " (to " + target + "), which SQLite will not follow",
                "to save again, remove the link (rm '" + companion + "'); its target is left as it is"};
    }
    return {};
}

// A store that fails its check with a -wal beside it may be sound without
// it: a backup restored beside another store's log. Reads back a copy of the
// main file, set aside at `aside`, at `path`; null when that is no store either.
sqlite3* ReadBackMainFile(const std::string& aside, const std::string& path, KeyValueFile::Loaded& rows) {
    std::error_code ec;
    if (!CopyFileBytes(aside, path, ec)) return nullptr;
    std::string error;
    sqlite3* db = OpenForWriting(path, error);
    if (db) {
        StoreInspection found = StoreInspection::Of(db, StoreInspection::Check::Whole);
        if (found.state == StoreInspection::State::Valid && Configure(db, false, error)) {
            sqlite3_busy_timeout(db, kFrameWaitMs);
            rows = std::move(found.rows);
            return db;
        }
        sqlite3_close(db);
    }
    fs::remove(path, ec);
    RemoveCompanions(path);
    return nullptr;
}

// Opens, inspects and prepares the file; sets aside an invalid one once. A
// store that cannot be written is read for this run only (`readOnly`), and
// its connection closed: null with `readOnly` set.
sqlite3* OpenUsable(const std::string& path, KeyValueFile::Loaded& rows, bool& readOnly, std::string& error) {
    readOnly = false;
    // SQLite would take an empty name for a temporary file, gone at close.
    if (path.empty()) error = "no file name";
    if (path.empty() || !MakeParentFolders(path, error)) return nullptr;
    if (!SetAsideWhatIsNoFile(path, error)) return nullptr;
    if (NotWritten link = LinkAtOrBeside(path); !link.why.empty()) {
        readOnly = OpenForReading(path, link, Reading::MainFileOnly, rows, error);
        return nullptr;
    }
    std::set<std::string> hadCompanions;
    for (const char* suffix : kCompanions)
        if (Taken(path + suffix)) hadCompanions.insert(suffix);
    // Whatever stops the file from being written, its progress is still shown.
    auto readInstead = [&](const std::string& why) {
        NotWritten reason{FolderIsWritable(path) ? why : "is in a folder that cannot be written", ""};
        readOnly = OpenForReading(path, reason, Reading::WithItsLog, rows, error);
        return nullptr;
    };
    for (bool movedAside = false;;) {
        StoreInspection::Check depth = CheckFor(path, Reading::WithItsLog);
        sqlite3* db = OpenForWriting(path, error);
        if (!db && error == kReadOnly) return readInstead("is read-only");
        if (!db) return movedAside ? nullptr : readInstead("cannot be opened for writing (" + error + ")");
        StoreInspection found = StoreInspection::Of(db, depth);
        if (found.state == StoreInspection::State::Invalid && !movedAside) {
            sqlite3_close(db);
            bool hadLog = depth == StoreInspection::Check::Whole;
            std::string target = MoveAside(path, hadCompanions, error);
            if (target.empty()) {
                error = "not a valid store: " + found.reason + "; " + error;
                return nullptr;
            }
            std::string said = path + " is not a valid store (" + found.reason + "); moved it to " + target;
            if (hadLog) {
                if (sqlite3* back = ReadBackMainFile(target, path, rows)) {
                    Say(said + " with its -wal; the main file alone is a valid store, so its progress (" +
                        std::to_string(rows.size()) + " keys) was read back from it");
                    return back;
                }
            }
            Say(said + " and started an empty store");
            movedAside = true;
            continue;
        }
        if (found.state == StoreInspection::State::Unreadable) {
            sqlite3_close(db);
            if (movedAside) {
                error = found.reason;
                return nullptr;
            }
            return readInstead(found.locked ? "is locked by another program"
                                            : "cannot be read for writing (" + found.reason + ")");
        }
        if (!Usable(found)) {
            error = found.reason;
            sqlite3_close(db);
            return nullptr;
        }
        if (Configure(db, found.state == StoreInspection::State::Empty, error)) {
            sqlite3_busy_timeout(db, kFrameWaitMs);
            rows = std::move(found.rows);
            return db;
        }
        sqlite3_close(db);
        if (movedAside) return nullptr;
        return readInstead("cannot be written (" + error + ")");
    }
}

}  // namespace

void KeyValueFile::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::unique_ptr<KeyValueFile> KeyValueFile::Open(const std::string& path) {
    Loaded rows;
    std::string error;
    bool readOnly = false;
    sqlite3* db = OpenUsable(path, rows, readOnly, error);
    std::unique_ptr<KeyValueFile> file;
    if (db || readOnly) file.reset(new KeyValueFile(path, db, std::move(rows), readOnly));
    if (db && !file->Prepare()) {
        error = sqlite3_errmsg(db);
        file.reset();
    }
    if (!file) Say("cannot use " + path + " (" + error + "); progress is kept in memory only");
    return file;
}

KeyValueFile::KeyValueFile(std::string path, sqlite3* db, Loaded loaded, bool readOnly)
    : path_(std::move(path)), db_(db), loaded_(std::move(loaded)), readOnly_(readOnly) {}

// The statements are released by hand because members are destroyed only after this body, and
// sqlite3_close refuses to close a connection that still has statements.
KeyValueFile::~KeyValueFile() {
    begin_.reset();
    commit_.reset();
    rollback_.reset();
    upsert_.reset();
    sqlite3_close(db_);
}

bool KeyValueFile::Prepare() {
    auto prepare = [this](Statement& statement, const char* sql) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement.reset(raw);
        return rc == SQLITE_OK;
    };
    // Stops at the first failure, so that the connection's last error still describes it when Open
    // reads it. The upsert names the progress table, so a fresh file must be configured before
    // this.
    return prepare(begin_, "BEGIN IMMEDIATE") && prepare(commit_, "COMMIT") && prepare(rollback_, "ROLLBACK") &&
           prepare(upsert_,
                   "INSERT INTO progress(key, kind, value) VALUES(?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
}

// None of the four statements returns rows, so done is the only success. The reset makes the
// statement ready for its next run, after failures too.
bool KeyValueFile::Execute(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

bool KeyValueFile::Upsert(std::string_view key, const Value& value) {
    sqlite3_stmt* s = upsert_.get();
    // SQLITE_STATIC makes SQLite keep the pointer without copying. That holds because key and
    // value outlive the step, and the bindings are cleared before returning.
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (const auto* number = std::get_if<int32_t>(&value)) {
        sqlite3_bind_text(s, 2, "int", 3, SQLITE_STATIC);
        sqlite3_bind_int(s, 3, *number);
    } else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text(s, 2, "text", 4, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, text.data(), int(text.size()), SQLITE_STATIC);
    }
    bool done = Execute(s);
    sqlite3_clear_bindings(s);
    return done;
}

void KeyValueFile::WaitLongerForLocks() {
    if (db_) sqlite3_busy_timeout(db_, kClosingWaitMs);
}

bool KeyValueFile::Apply(const Rows& batch) {
    if (batch.empty()) return true;
    if (readOnly_) return false;
    bool ok = Execute(begin_.get());
    for (auto row = batch.begin(); ok && row != batch.end(); ++row) ok = Upsert(row->first, row->second);
    if (ok && Execute(commit_.get())) {
        failing_ = false;
        locked_ = false;
        return true;
    }
    std::string error = sqlite3_errmsg(db_);
    // Another program holds the lock longer than a frame may wait: the batch
    // goes again with the next frame's.
    locked_ = (sqlite3_errcode(db_) & 0xff) == SQLITE_BUSY;
    if (!sqlite3_get_autocommit(db_)) Execute(rollback_.get());
    // A full disk fails every frame: say so once, not sixty times a second.
    if (!failing_) Say("could not save to " + path_ + " (" + error + "); will keep trying");
    failing_ = true;
    return false;
}

}  // namespace engine::storage
