#pragma once
// One prepared SQLite statement with bound parameters: the only way the
// server's SQL meets outside values. Faults throw StoreError.
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteStatement {
public:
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
};

// Runs SQL without parameters (schema, pragmas, BEGIN and COMMIT).
void SqliteExec(sqlite3* db, const char* sql);
[[noreturn]] void ThrowSqlite(sqlite3* db, std::string_view what);

}  // namespace server
