/*
 * Runs SQL on SQLite through statements that either borrow the connection's kept copy for their
 * SQL or own a private one; `kept_` tells which, and so what the destructor does. A caller binds,
 * steps while rows come, and reads columns between steps. Failures in preparing, binding and
 * stepping leave as StoreError through ThrowSqlite.
 */
#include "server/sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include "server/Store.h"

namespace server {

void ThrowSqlite(sqlite3* db, std::string_view what) {
    // Code and message describe the connection's latest failure, so call this before anything else
    // uses it. The low byte of an extended code is its primary one: 266 gives 10.
    int code = sqlite3_extended_errcode(db);
    std::string message = std::string(what) + ": " + sqlite3_errmsg(db);
    if ((code & 0xFF) == SQLITE_FULL) message = "the store's disk is full (" + message + ")";
    throw StoreError(message);
}

SqliteConnection::~SqliteConnection() {
    // Statements go before the connection, since sqlite3_close_v2 keeps it alive while any remain.
    // A borrowed statement must be gone by then, as its destructor still touches its slot.
    for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.statement);
    sqlite3_close_v2(db_);
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, const char* sql) : db_(connection) {
    SqliteConnection::Kept& kept = connection.Slot(sql);
    // The same SQL running twice at once (a nested call) gets a statement of its own.
    if (kept.inUse) {
        if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK)
            ThrowSqlite(db_, "preparing a statement");
        return;
    }
    if (!kept.statement &&
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept.statement, nullptr) != SQLITE_OK)
        ThrowSqlite(db_, "preparing a statement");
    // Marked only after preparing worked, so a throw leaves the slot free for the next try. The
    // slot's address is held from here on and must stay valid while this object lives.
    kept.inUse = true;
    kept_ = &kept;
    statement_ = kept.statement;
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &statement_, nullptr) != SQLITE_OK)
        ThrowSqlite(db, "preparing a statement");
}

SqliteStatement::~SqliteStatement() {
    if (!kept_) {
        sqlite3_finalize(statement_);
        return;
    }
    // The reset's result repeats the last step's error, already thrown there, so it is ignored.
    // Clearing the bindings keeps one user's values from reaching the next.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    kept_->inUse = false;
}

void SqliteStatement::Reset() {
    // Bindings survive this, so a rerun need only bind what changes; SQLite refuses to bind while
    // a statement is mid-run.
    sqlite3_reset(statement_);
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) ThrowSqlite(db_, "binding a number");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before the
    // statement runs.
    if (sqlite3_bind_text(statement_, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        ThrowSqlite(db_, "binding a text");
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const void* data, size_t size) {
    if (sqlite3_bind_blob(statement_, index, data, int(size), SQLITE_TRANSIENT) != SQLITE_OK)
        ThrowSqlite(db_, "binding bytes");
    return *this;
}

bool SqliteStatement::Step() {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    ThrowSqlite(db_, "running a statement");
}

void SqliteStatement::Run() {
    while (Step()) {}
}

int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::Text(int column) const {
    // The text is fetched before its size, because fetching may convert the value and change its
    // length. NULL comes back as empty text; IsNull tells the two apart.
    const unsigned char* text = sqlite3_column_text(statement_, column);
    int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(size)) : std::string();
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

void SqliteExec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is freed unread, as ThrowSqlite takes it from the connection.
        sqlite3_free(error);
        ThrowSqlite(db, "running the store's SQL");
    }
}

}  // namespace server
