/*
 * Decides whether an open SQLite connection holds a usable store and, if so, reads its rows. The
 * steps go from general to specific: page check, table definitions, format number, rows; the first
 * failure settles the result. Each query runs through one helper that returns an SQLite code,
 * while its callback leaves what it read in captured variables. Error codes and bad content are
 * judged apart, since a locked file proves nothing about what it holds.
 */
#include "engine/storage/StoreInspection.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::storage {

namespace {

struct SchemaEntry {
    std::string type, name, sql;
    bool operator==(const SchemaEntry&) const = default;
};

// What sqlite_schema holds for our two tables, ordered by name.
const std::array<SchemaEntry, 4>& ExpectedSchema() {
    // Compared as exact text with what SQLite stored, so even one changed space in kCreateMeta or
    // kCreateProgress makes existing files invalid. SQLite makes the two indexes itself for the
    // TEXT primary keys; their sql is NULL, which ColumnText() turns into "".
    static const std::array<SchemaEntry, 4> entries{{
        {"table", "meta", kCreateMeta},
        {"table", "progress", kCreateProgress},
        {"index", "sqlite_autoindex_meta_1", ""},
        {"index", "sqlite_autoindex_progress_1", ""},
    }};
    return entries;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The length is asked for after the text, because fetching the text may convert the value and
    // change its byte count.
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

// Runs `sql`, handing each row to `onRow`; false from `onRow` stops early.
int ForEachRow(sqlite3* db, const char* sql, const std::function<bool(sqlite3_stmt*)>& onRow) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    // A stop asked for by onRow leaves rc at SQLITE_OK, just as running out of rows does, so
    // callers must look at what their callback stored.
    while (rc == SQLITE_OK) {
        int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW)
            rc = step;
        else if (!onRow(statement))
            break;
    }
    sqlite3_finalize(statement);
    return rc;
}

StoreInspection Failed(sqlite3* db, int rc) {
    // Extended codes keep the primary one in the low byte: SQLITE_IOERR_READ, 266, becomes 10,
    // SQLITE_IOERR, and so counts as Unreadable.
    int primary = rc & 0xff;
    bool badContent = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    return {badContent ? StoreInspection::State::Invalid : StoreInspection::State::Unreadable,
            sqlite3_errmsg(db),
            {},
            primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

StoreInspection Invalid(std::string reason) {
    return {StoreInspection::State::Invalid, std::move(reason), {}};
}

// Reads the rows, refusing any whose value does not match its kind.
StoreInspection LoadRows(sqlite3* db) {
    StoreInspection result{StoreInspection::State::Valid, "", {}};
    int rc = ForEachRow(db, "SELECT key, kind, value FROM progress", [&](sqlite3_stmt* row) {
        std::string kind = ColumnText(row, 1);
        // Taken before sqlite3_column_int64(), because the type is undefined once the value has
        // been converted.
        int type = sqlite3_column_type(row, 2);
        int64_t number = sqlite3_column_int64(row, 2);
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            result = Invalid("a key that is not a text");
        } else if (kind == "int" && type == SQLITE_INTEGER && number >= INT32_MIN && number <= INT32_MAX) {
            result.rows.emplace_back(ColumnText(row, 0), int32_t(number));
        } else if (kind == "text" && type == SQLITE_TEXT) {
            result.rows.emplace_back(ColumnText(row, 0), ColumnText(row, 2));
        } else {
            result = Invalid("the value of \"" + ColumnText(row, 0) + "\" does not match its kind");
        }
        return result.state == StoreInspection::State::Valid;
    });
    // A refused row also ends with SQLITE_OK, and result is then already Invalid; an SQLite error
    // discards the rows read so far.
    return rc == SQLITE_OK ? std::move(result) : Failed(db, rc);
}

}  // namespace

StoreInspection StoreInspection::Of(sqlite3* db, Check depth) {
    std::string check;
    const char* sql = depth == Check::Whole ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    int rc = ForEachRow(db, sql, [&](sqlite3_stmt* row) {
        check = ColumnText(row, 0);
        return false;
    });
    if (rc != SQLITE_OK) return Failed(db, rc);
    // The check's report may span lines; the log takes one.
    std::replace(check.begin(), check.end(), '\n', ' ');
    if (check != "ok") return Invalid((depth == Check::Whole ? "integrity check: " : "quick check: ") + check);

    std::vector<SchemaEntry> schema;
    rc = ForEachRow(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name", [&](sqlite3_stmt* row) {
        schema.push_back({ColumnText(row, 0), ColumnText(row, 1), ColumnText(row, 2)});
        return true;
    });
    if (rc != SQLITE_OK) return Failed(db, rc);
    if (schema.empty()) return {StoreInspection::State::Empty, "", {}};
    const auto& expected = ExpectedSchema();
    if (!std::equal(schema.begin(), schema.end(), expected.begin(), expected.end())) {
        return Invalid("unknown schema");
    }

    std::string version = "none";
    // quote() shows the stored type: the integer 1 gives 1, a text x gives 'x' in quotes, and a
    // missing row leaves "none".
    rc = ForEachRow(db, "SELECT quote(value) FROM meta WHERE name = 'format'", [&](sqlite3_stmt* row) {
        version = ColumnText(row, 0);
        return false;
    });
    if (rc != SQLITE_OK) return Failed(db, rc);
    if (version != std::to_string(kFormatVersion)) return Invalid("format version " + version);
    return LoadRows(db);
}

}  // namespace engine::storage
