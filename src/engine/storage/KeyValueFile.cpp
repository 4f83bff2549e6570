/*
 * Opens a SQLite file as a store and writes batches of rows to it. Open goes through OpenUsable,
 * which repeats opening, inspecting and setting aside until it has a usable handle or an error,
 * and then prepares four statements that later batches reuse. Inspection comes before Configure,
 * so that a file is judged before tables or settings are written to it. Apply puts the upserts
 * between begin and commit and rolls back when one fails.
 */
#include "engine/storage/KeyValueFile.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AsideName.h"
#include "engine/storage/StoreInspection.h"

namespace storage {

namespace {

void Say(const std::string& line) {
    engine::Log::Write("ProgressStore: " + line);
}

namespace fs = std::filesystem;

// Also a signal: OpenUsable compares the error with this text to decide whether to open again for
// reading.
constexpr const char* kReadOnly = "the file is read-only";

sqlite3* OpenDatabase(const std::string& path, bool forReading, std::string& error) {
    sqlite3* db = nullptr;
    int flags = forReading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    bool readOnly = !forReading && rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1;
    if (rc != SQLITE_OK || readOnly) {
        // SQLite quietly falls back to reading a write-protected file.
        error = readOnly ? kReadOnly : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // SQLite can hand back a handle even when opening fails, so it is closed here too; closing
        // null does nothing. The message belongs to the handle and is therefore copied first.
        sqlite3_close(db);
        return nullptr;
    }
    // Another copy of the game may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 100);
    // Closing must not checkpoint a file that is about to be moved aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
    return db;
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

bool Taken(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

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

// Opens, inspects and prepares the file; sets aside an invalid one once. A
// file that cannot be written is opened for reading only.
sqlite3* OpenUsable(const std::string& path, KeyValueFile::Rows& rows, bool& readOnly, std::string& error) {
    // SQLite would take an empty name for a temporary file, gone at close.
    if (path.empty()) error = "no file name";
    if (path.empty() || !MakeParentFolders(path, error)) return nullptr;
    if (!SetAsideWhatIsNoFile(path, error)) return nullptr;
    // Noted before the first open, since opening can create such files and they could not be told
    // apart afterwards.
    std::set<std::string> hadCompanions;
    for (const char* suffix : kCompanions)
        if (Taken(path + suffix)) hadCompanions.insert(suffix);
    readOnly = false;
    // The retries are bounded: a protected file is opened again for reading, and an invalid one is
    // moved aside once. The longest path is four opens: writing, reading, then both again for the
    // new file.
    for (bool movedAside = false;;) {
        sqlite3* db = OpenDatabase(path, readOnly, error);
        if (!db && !readOnly && error == kReadOnly) {
            readOnly = true;
            continue;
        }
        if (!db) return nullptr;
        StoreInspection found = StoreInspection::Of(db);
        if (found.state == StoreInspection::State::Invalid && !movedAside) {
            sqlite3_close(db);
            std::string target = MoveAside(path, hadCompanions, error);
            if (target.empty()) {
                error = "not a valid store: " + found.reason + "; " + error;
                return nullptr;
            }
            Say(path + " is not a valid store (" + found.reason + "); moved it to " + target +
                " and started an empty store");
            movedAside = true;
            // The protection belonged to the file just moved, so the new one is tried for writing
            // again.
            readOnly = false;
            continue;
        }
        bool usable = found.state == StoreInspection::State::Valid || found.state == StoreInspection::State::Empty;
        // Configure is skipped here because it would write.
        if (usable && readOnly) {
            Say(path + " is read-only: its progress plays, but nothing is saved");
            rows = std::move(found.rows);
            return db;
        }
        if (usable && Configure(db, found.state == StoreInspection::State::Empty, error)) {
            rows = std::move(found.rows);
            return db;
        }
        // When Configure failed, `error` already holds its cause and must not be replaced.
        if (!usable) error = found.reason;
        sqlite3_close(db);
        return nullptr;
    }
}

}  // namespace

void KeyValueFile::Finalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::unique_ptr<KeyValueFile> KeyValueFile::Open(const std::string& path) {
    Rows rows;
    std::string error;
    bool readOnly = false;
    sqlite3* db = OpenUsable(path, rows, readOnly, error);
    std::unique_ptr<KeyValueFile> file;
    if (db) file.reset(new KeyValueFile(path, db, std::move(rows), readOnly));
    if (file && !file->Prepare()) {
        // The file object owns the handle by now, and resetting it closes the handle, so the
        // message is read first.
        error = sqlite3_errmsg(db);
        file.reset();
    }
    if (!file) Say("cannot use " + path + " (" + error + "); progress is kept in memory only");
    return file;
}

KeyValueFile::KeyValueFile(std::string path, sqlite3* db, Rows loaded, bool readOnly)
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

bool KeyValueFile::Apply(const Rows& batch) {
    // An empty batch succeeds without a transaction, even on a read-only file.
    if (batch.empty()) return true;
    if (readOnly_) return false;
    bool ok = Execute(begin_.get());
    for (auto row = batch.begin(); ok && row != batch.end(); ++row) ok = Upsert(row->first, row->second);
    if (ok && Execute(commit_.get())) {
        // Ends the run of failures, so that a later one is logged again.
        failing_ = false;
        return true;
    }
    // Read before the rollback, which would replace the connection's last error.
    std::string error = sqlite3_errmsg(db_);
    // Some errors, such as a full disk, can make SQLite roll back by itself, and a failed begin
    // opens nothing; autocommit is then on and there is nothing to undo.
    if (!sqlite3_get_autocommit(db_)) Execute(rollback_.get());
    // A full disk fails every frame: say so once, not sixty times a second.
    if (!failing_) Say("could not save to " + path_ + " (" + error + "); will keep trying");
    failing_ = true;
    return false;
}

}  // namespace storage
