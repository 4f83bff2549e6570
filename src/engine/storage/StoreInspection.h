#pragma once
// The schema this build writes, and the check that a database file holds
// exactly that schema before anything is written to it.
#include <string>

#include "engine/storage/KeyValueFile.h"

namespace engine::storage {

inline constexpr int kFormatVersion = 1;
inline constexpr const char* kCreateMeta = "CREATE TABLE meta(name TEXT PRIMARY KEY, value INTEGER NOT NULL)";
inline constexpr const char* kCreateProgress =
    "CREATE TABLE progress(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN ('int','text')), value)";

// What a database file turned out to hold.
struct StoreInspection {
    // Empty: no tables at all, ours to set up. Invalid: anything but our
    // schema, or damaged. Unreadable: the file could not be read (I/O, locks),
    // which says nothing about its content.
    enum class State { Empty, Valid, Invalid, Unreadable } state;
    std::string reason;
    KeyValueFile::Loaded rows;  // when Valid
    bool locked = false;        // Unreadable because another connection holds a lock

    // How far the file is checked. The quick check finds damaged pages; only
    // the whole one also compares every index with its table, which is what
    // a -wal of another store breaks. The whole check takes about three times
    // as long (0.28 s against 0.09 s for a million keys).
    enum class Check { Quick, Whole };

    // Runs the check, compares the schema and loads every row, without
    // writing: a file that turns out invalid keeps its bytes.
    static StoreInspection Of(sqlite3* db, Check depth);
};

}  // namespace engine::storage
