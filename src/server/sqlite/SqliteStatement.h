#pragma once
// One prepared SQLite statement with bound parameters: the only way the
// server's SQL meets outside values. Faults throw StoreError.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// One open database with the statements it has prepared, each kept for the
// next call with the same SQL text: preparing costs more than most reads.
// Used by one thread at a time.
class SqliteConnection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    operator sqlite3*() const { return db_; }

    struct Kept {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    // Keyed by the SQL literal's address: the texts are the program's own.
    Kept& Slot(const char* sql) { return kept_[sql]; }

private:
    sqlite3* db_;
    std::unordered_map<const char*, Kept> kept_;
};

class SqliteStatement {
public:
    // A statement prepared once per connection and kept (`sql` must be a literal).
    SqliteStatement(SqliteConnection& connection, const char* sql);
    // A statement of its own, finalized at the end.
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Makes the statement ready to run again; its bindings stay.
    void Reset();
    // Parameters count from 1.
    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& BindBlob(int index, const void* data, size_t size);

    // True while a row is there to read.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    SqliteConnection::Kept* kept_ = nullptr;
};

// Runs SQL without parameters (schema, pragmas, BEGIN and COMMIT).
void SqliteExec(sqlite3* db, const char* sql);
[[noreturn]] void ThrowSqlite(sqlite3* db, std::string_view what);

}  // namespace server
