/*
 * Keeps accounts, reports and score boards in SQLite. A report is inserted as pending, TakeJob
 * marks the oldest one as verifying, and FinishJob stores the verdict and, for a verified score,
 * updates the board rows and bucket counts in the same transaction; Around later adds those counts
 * up into a rank. Once the store is open, writes share writer_ under writeMutex_, while reads
 * borrow a pooled connection through Reader. Opening has to register the hash function before the
 * migrations run.
 */
#include "server/sqlite/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "server/Week.h"
#include "server/api/RecordingHash.h"
#include "server/sqlite/SqliteStatement.h"

namespace server {

namespace {

// The schema, one step per version; a store is brought up to the last at
// open, each step in its own transaction. Board rows keep the score negated
// so that one ascending index orders them best first, earliest first, and a
// row value comparison finds everyone ahead of a player in that index.
const char* const kMigrations[] = {
    R"(CREATE TABLE accounts(
         id INTEGER PRIMARY KEY,
         secret_hash BLOB NOT NULL UNIQUE,
         name TEXT NOT NULL DEFAULT '',
         created_at INTEGER NOT NULL);
       CREATE TABLE reports(
         id INTEGER PRIMARY KEY,
         account INTEGER NOT NULL REFERENCES accounts(id),
         score INTEGER NOT NULL,
         recording BLOB NOT NULL,
         status TEXT NOT NULL,
         reason TEXT NOT NULL DEFAULT '',
         reported_at INTEGER NOT NULL,
         verified_at INTEGER);
       CREATE INDEX reports_queue ON reports(status, id);
       CREATE INDEX reports_account ON reports(account, id);
       CREATE TABLE board(
         period INTEGER NOT NULL,
         account INTEGER NOT NULL REFERENCES accounts(id),
         neg_score INTEGER NOT NULL,
         achieved_at INTEGER NOT NULL,
         report INTEGER NOT NULL,
         PRIMARY KEY(period, account));
       CREATE INDEX board_rank ON board(period, neg_score, achieved_at, account);)",
    // How many board rows fall in each score bucket, at four widths (1, 256,
    // 65536 and 2^24 points): a rank is then at most 255 buckets summed at
    // each width plus the ties, however many players there are.
    R"(CREATE TABLE board_counts(
         period INTEGER NOT NULL,
         level INTEGER NOT NULL,
         bucket INTEGER NOT NULL,
         n INTEGER NOT NULL,
         PRIMARY KEY(period, level, bucket)) WITHOUT ROWID;
       INSERT INTO board_counts SELECT period, 0, -neg_score, count(*) FROM board GROUP BY period, -neg_score;
       INSERT INTO board_counts SELECT period, 1, (-neg_score) >> 8, count(*) FROM board GROUP BY period, 3;
       INSERT INTO board_counts SELECT period, 2, (-neg_score) >> 16, count(*) FROM board GROUP BY period, 3;
       INSERT INTO board_counts SELECT period, 3, (-neg_score) >> 24, count(*) FROM board GROUP BY period, 3;)",
    // A report is known by its account and its recording's SHA-256: the same
    // recording sent again is that report. Reports kept from before stay,
    // every one; where an account sent one recording more than once, the
    // oldest of them holds the hash and the later ones none (the index takes
    // any number of those), so that a new copy is answered as the oldest.
    R"(ALTER TABLE reports ADD COLUMN recording_sha256 BLOB;
       UPDATE reports SET recording_sha256 = sha256(recording);
       UPDATE reports SET recording_sha256 = NULL
         WHERE id NOT IN (SELECT min(id) FROM reports GROUP BY account, recording_sha256);
       CREATE UNIQUE INDEX reports_recording ON reports(account, recording_sha256);)",
};
// Level L files a score under its value shifted right by 8 * L bits: score 700 is in bucket 700 at
// level 0, 2 at level 1 and 0 at levels 2 and 3. The second migration fills exactly these levels,
// so changing the number needs a migration too.
constexpr int kCountLevels = 4;
// Entry n takes a store from version n to n + 1. Stores in use do not run old entries again, so a
// schema change goes at the end as a new entry.
constexpr int kSchemaVersion = int(std::size(kMigrations));

// All time is the period -1; a week is its number.
int64_t PeriodKey(Period period, int64_t week) {
    // The week is ignored for all time. Week numbers must not be negative, or week -1 would share
    // the all-time rows.
    return period == Period::AllTime ? -1 : week;
}

// A write transaction that is rolled back unless Commit succeeded. Declare it after the lock on
// writeMutex_: it is then destroyed first, and a rollback runs while the mutex is still held.
class Transaction {
public:
    // IMMEDIATE takes SQLite's write lock at the start, so waiting for another process happens
    // here, under the busy timeout, and not halfway through when a read has to become a write.
    explicit Transaction(sqlite3* db) : db_(db) { SqliteExec(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        SqliteExec(db_, "COMMIT");
        // Set only after COMMIT went through: if that throws, the destructor still rolls back.
        committed_ = true;
    }

private:
    sqlite3* db_;
    bool committed_ = false;
};

// sha256(blob) for the migrations, which hash the recordings kept before.
void Sha256Function(sqlite3_context* context, int, sqlite3_value** args) {
    // The blob is fetched before its size, since fetching may convert the value and change its
    // length.
    const void* bytes = sqlite3_value_blob(args[0]);
    RecordingHash hash = HashRecording(
        std::string_view(static_cast<const char*>(bytes), size_t(sqlite3_value_bytes(args[0]))));
    sqlite3_result_blob(context, hash.data(), int(hash.size()), SQLITE_TRANSIENT);
}

// Every query whose rows come here selects account, neg_score and name first, in that order. The
// score is negated back: -10500 becomes 10500.
BoardEntry Entry(const SqliteStatement& s, int64_t rank) {
    return BoardEntry{rank, s.Int(0), s.Text(2), -s.Int(1)};
}

}  // namespace

// A pooled read connection for one call.
class SqliteStore::Reader {
public:
    // The connection is this reader's alone until the destructor hands it back, also after a
    // throw. Declare the reader before its statements, so that they let go of the connection
    // before the pool gets it.
    explicit Reader(SqliteStore& store) : store_(store), connection_(store.TakeReader()) {}
    ~Reader() { store_.GiveBackReader(std::move(connection_)); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    SqliteConnection& db() const { return *connection_; }

private:
    SqliteStore& store_;
    std::unique_ptr<SqliteConnection> connection_;
};

SqliteStore::SqliteStore(const std::string& path) : path_(path) {
    writer_ = OpenConnection();
    SqliteExec(*writer_, "PRAGMA journal_mode=WAL");
    // Registered on the writer alone, where the third migration calls it; the read queries do not
    // use it.
    if (sqlite3_create_function_v2(*writer_, "sha256", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Sha256Function,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        ThrowSqlite(*writer_, "the hash function cannot be added");
    Migrate();
    // A verifier that stopped mid-job left it taken: the queue gets it back.
    SqliteExec(*writer_, "UPDATE reports SET status='pending' WHERE status='verifying'");
}

// Defined here because the header only declares SqliteConnection, and destroying the unique_ptr
// members needs the complete type.
SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteConnection> SqliteStore::OpenConnection() {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still gives a handle, whose message must be read before it is
        // closed. Without memory the handle is null, and closing null does nothing.
        std::string message = "the store " + path_ + " cannot be opened: " + (db ? sqlite3_errmsg(db) : "no memory");
        sqlite3_close_v2(db);
        throw StoreError(message);
    }
    auto connection = std::make_unique<SqliteConnection>(db);
    sqlite3_busy_timeout(db, 5000);
    // Full sync: an acknowledged report survives a power cut, not only a crash.
    // Reads come straight from the system's cache of the file (mapped, up to
    // 1 GiB) rather than each connection's own copies of its pages: a board
    // of a million players is read all over. Writes still go through the log.
    SqliteExec(db, "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA mmap_size=1073741824");
    return connection;
}

std::unique_ptr<SqliteConnection> SqliteStore::TakeReader() {
    {
        std::lock_guard lock(readersMutex_);
        if (!readers_.empty()) {
            auto connection = std::move(readers_.back());
            readers_.pop_back();
            return connection;
        }
    }
    // Outside the lock, so that opening a file does not hold up readers taking or returning a
    // connection.
    return OpenConnection();
}

void SqliteStore::GiveBackReader(std::unique_ptr<SqliteConnection> connection) {
    std::lock_guard lock(readersMutex_);
    readers_.push_back(std::move(connection));
}

void SqliteStore::Migrate() {
    for (int version = SchemaVersion(); version < kSchemaVersion; ++version) {
        Transaction t(*writer_);
        SqliteExec(*writer_, kMigrations[version]);
        // Written in the step's own transaction: a crash leaves both the step and its number or
        // neither. A store at version 1 runs entries 1 and 2 and ends at 3.
        SqliteExec(*writer_, ("PRAGMA user_version=" + std::to_string(version + 1)).c_str());
        t.Commit();
    }
}

int SqliteStore::SchemaVersion() {
    SqliteStatement s(*writer_, "PRAGMA user_version");
    return s.Step() ? int(s.Int(0)) : 0;
}

// Takes the path of a real read. The count gives one row even when no account matches, so only a
// StoreError on the way makes this false.
bool SqliteStore::Reachable() {
    try {
        Reader r(*this);
        SqliteStatement s(r.db(), "SELECT count(*) FROM accounts WHERE id = 0");
        return s.Step();
    } catch (const StoreError&) {
        return false;
    }
}

// The insert does nothing when the hash is known, and the read after it finds the account either
// way. Two sign-ins with one new hash give one account, with `created` true for the first alone.
Account SqliteStore::SignIn(const SecretHash& hash, int64_t now, bool& created) {
    std::lock_guard lock(writeMutex_);
    Transaction t(*writer_);
    SqliteStatement insert(*writer_,
                           "INSERT INTO accounts(secret_hash, created_at) VALUES(?, ?) "
                           "ON CONFLICT(secret_hash) DO NOTHING");
    insert.BindBlob(1, hash.data(), hash.size()).Bind(2, now).Run();
    // Read right after the insert, as a later write on this connection would replace the count.
    created = sqlite3_changes(*writer_) > 0;
    SqliteStatement find(*writer_, "SELECT id, name, secret_hash FROM accounts WHERE secret_hash = ?");
    find.BindBlob(1, hash.data(), hash.size());
    if (!find.Step()) throw StoreError("an account just made cannot be read back");
    Account account{find.Int(0), find.Text(1)};
    t.Commit();
    return account;
}

std::optional<Account> SqliteStore::FindAccount(const SecretHash& hash) {
    Reader r(*this);
    SqliteStatement find(r.db(), "SELECT id, name, secret_hash FROM accounts WHERE secret_hash = ?");
    find.BindBlob(1, hash.data(), hash.size());
    if (!find.Step()) return std::nullopt;
    // The size is checked before the copy, which goes into a fixed array: a longer blob would run
    // past its end.
    std::string stored = find.Text(2);
    SecretHash storedHash{};
    if (stored.size() != storedHash.size()) return std::nullopt;
    std::copy(stored.begin(), stored.end(), storedHash.begin());
    if (!SameHash(storedHash, hash)) return std::nullopt;
    return Account{find.Int(0), find.Text(1)};
}

void SqliteStore::SetName(int64_t account, const std::string& name) {
    std::lock_guard lock(writeMutex_);
    SqliteStatement s(*writer_, "UPDATE accounts SET name = ? WHERE id = ?");
    s.Bind(1, name).Bind(2, account).Run();
}

AddedReport SqliteStore::AddReport(int64_t account, int64_t score, const std::string& recording, int64_t now) {
    // Hashed before the lock is taken, so that other writers do not wait for it.
    RecordingHash hash = HashRecording(recording);
    std::lock_guard lock(writeMutex_);
    Transaction t(*writer_);
    SqliteStatement insert(*writer_,
                           "INSERT INTO reports(account, score, recording, recording_sha256, status, reported_at) "
                           "VALUES(?, ?, ?, ?, 'pending', ?) ON CONFLICT(account, recording_sha256) DO NOTHING");
    insert.Bind(1, account)
        .Bind(2, score)
        .BindBlob(3, recording.data(), recording.size())
        .BindBlob(4, hash.data(), hash.size())
        .Bind(5, now)
        .Run();
    AddedReport out;
    // False when this account already sent this recording. The report read back is then the one
    // kept before, with its own id, score and status, whatever score came with the new copy.
    out.added = sqlite3_changes(*writer_) > 0;
    SqliteStatement find(*writer_,
                         "SELECT id, account, score, status, reason FROM reports "
                         "WHERE account = ? AND recording_sha256 = ?");
    find.Bind(1, account).BindBlob(2, hash.data(), hash.size());
    if (!find.Step()) throw StoreError("a report just kept cannot be read back");
    out.report = ReportState{find.Int(0), find.Int(1), find.Int(2), find.Text(3), find.Text(4)};
    t.Commit();
    return out;
}

std::optional<ReportState> SqliteStore::Report(int64_t report) {
    Reader r(*this);
    SqliteStatement s(r.db(), "SELECT id, account, score, status, reason FROM reports WHERE id = ?");
    s.Bind(1, report);
    if (!s.Step()) return std::nullopt;
    return ReportState{s.Int(0), s.Int(1), s.Int(2), s.Text(3), s.Text(4)};
}

std::vector<ReportState> SqliteStore::RecentReports(int64_t account, int count) {
    Reader r(*this);
    SqliteStatement s(r.db(),
                      "SELECT id, account, score, status, reason FROM reports WHERE account = ? "
                      "ORDER BY id DESC LIMIT ?");
    s.Bind(1, account).Bind(2, int64_t(count));
    std::vector<ReportState> reports;
    while (s.Step()) reports.push_back({s.Int(0), s.Int(1), s.Int(2), s.Text(3), s.Text(4)});
    return reports;
}

// Picks the oldest pending report and marks it taken in one statement under the write lock, so two
// workers do not get the same one.
std::optional<VerificationJob> SqliteStore::TakeJob(int64_t) {
    std::lock_guard lock(writeMutex_);
    SqliteStatement s(*writer_,
                      "UPDATE reports SET status = 'verifying' WHERE id = "
                      "(SELECT id FROM reports WHERE status = 'pending' ORDER BY id LIMIT 1) "
                      "RETURNING id, account, score, reported_at, recording");
    if (!s.Step()) return std::nullopt;
    VerificationJob job{s.Int(0), s.Int(1), s.Int(2), s.Int(3), s.Text(4)};
    // Takes the statement past its one row to the end: outside a Transaction, SQLite commits the
    // new status only when the statement finishes. The job was copied out before, while the row
    // was there.
    s.Run();
    return job;
}

// The verdict and its effect on the boards are stored together or not at all. Finishing a job
// twice leaves the boards alone, as the second time the old score equals the new one.
void SqliteStore::FinishJob(const VerificationJob& job, bool verified, const std::string& reason, int64_t now) {
    std::lock_guard lock(writeMutex_);
    Transaction t(*writer_);
    SqliteStatement update(*writer_, "UPDATE reports SET status = ?, reason = ?, verified_at = ? WHERE id = ?");
    update.Bind(1, verified ? "verified" : "refused").Bind(2, reason).Bind(3, now).Bind(4, job.report).Run();
    if (verified) {
        // The best score of each account wins; a tie keeps the earlier one.
        for (int64_t period : {PeriodKey(Period::AllTime, 0), WeekOf(job.reportedAt)}) {
            // The week is the one the report came in, so a slow queue does not move a score into
            // the next. Each period is judged alone: a score below the all-time best can still be
            // the week's best.
            SqliteStatement before(*writer_, "SELECT -neg_score FROM board WHERE period = ? AND account = ?");
            before.Bind(1, period).Bind(2, job.account);
            std::optional<int64_t> old;
            if (before.Step()) old = before.Int(0);
            if (old && *old >= job.score) continue;
            SqliteStatement row(*writer_,
                                "INSERT INTO board(period, account, neg_score, achieved_at, report) "
                                "VALUES(?, ?, ?, ?, ?) ON CONFLICT(period, account) DO UPDATE SET "
                                "neg_score = excluded.neg_score, achieved_at = excluded.achieved_at, "
                                "report = excluded.report");
            row.Bind(1, period).Bind(2, job.account).Bind(3, -job.score).Bind(4, job.reportedAt).Bind(5, job.report);
            row.Run();
            // Moves the account between buckets at each width. From 700 to 1000, level 0 takes one
            // from bucket 700 and adds one to 1000, level 1 moves it from 2 to 3, and levels 2 and
            // 3 take and add in bucket 0. The counts of a period and level so keep adding up to
            // its number of board rows, which Around relies on.
            for (int level = 0; level < kCountLevels; ++level) {
                auto add = [&](int64_t score, int64_t n) {
                    SqliteStatement c(*writer_,
                                      "INSERT INTO board_counts(period, level, bucket, n) VALUES(?, ?, ?, ?) "
                                      "ON CONFLICT(period, level, bucket) DO UPDATE SET n = n + excluded.n");
                    c.Bind(1, period).Bind(2, int64_t(level)).Bind(3, score >> (8 * level)).Bind(4, n).Run();
                };
                if (old) add(*old, -1);
                add(job.score, 1);
            }
        }
    }
    t.Commit();
}

void SqliteStore::ReturnJob(int64_t report) {
    std::lock_guard lock(writeMutex_);
    // The status test keeps a late return from reopening a report that already has its verdict.
    SqliteStatement s(*writer_, "UPDATE reports SET status = 'pending' WHERE id = ? AND status = 'verifying'");
    s.Bind(1, report).Run();
}

int64_t SqliteStore::PendingCount() {
    Reader r(*this);
    SqliteStatement s(r.db(), "SELECT count(*) FROM reports WHERE status IN ('pending', 'verifying')");
    return s.Step() ? s.Int(0) : 0;
}

// The order ends with the account id, so no two rows are equal and the position is the rank.
// Around keeps the same order.
std::vector<BoardEntry> SqliteStore::Top(Period period, int64_t week, int count) {
    Reader r(*this);
    SqliteStatement s(r.db(),
                      "SELECT b.account, b.neg_score, a.name FROM board b JOIN accounts a ON a.id = b.account "
                      "WHERE b.period = ? ORDER BY b.neg_score, b.achieved_at, b.account LIMIT ?");
    s.Bind(1, PeriodKey(period, week)).Bind(2, int64_t(count));
    std::vector<BoardEntry> entries;
    while (s.Step()) entries.push_back(Entry(s, int64_t(entries.size()) + 1));
    return entries;
}

std::vector<BoardEntry> SqliteStore::Around(Period period, int64_t week, int64_t account, int radius) {
    Reader r(*this);
    int64_t key = PeriodKey(period, week);
    // Stays on its row until the method returns. SQLite keeps the read transaction open while a
    // statement is active, so all queries below see one state of the board even if a write commits
    // meanwhile.
    SqliteStatement mine(r.db(),
                         "SELECT b.account, b.neg_score, a.name, b.achieved_at FROM board b "
                         "JOIN accounts a ON a.id = b.account WHERE b.period = ? AND b.account = ?");
    mine.Bind(1, key).Bind(2, account);
    if (!mine.Step()) return {};
    int64_t negScore = mine.Int(1), at = mine.Int(3);
    auto bindPlace = [&](SqliteStatement& s) { s.Bind(1, key).Bind(2, negScore).Bind(3, at).Bind(4, account); };

    // Everyone with a higher score, by the bucket counts: at each width the
    // buckets above this score's that share its parent bucket.
    int64_t score = -negScore, rank = 1;
    SqliteStatement higher(r.db(),
                           "SELECT coalesce(sum(n), 0) FROM board_counts WHERE period = ? AND level = ? "
                           "AND bucket > ? AND bucket < ?");
    for (int level = 0; level < kCountLevels; ++level) {
        // For score 700, level 0 sums buckets 701 to 767 (parentEnd is 768), level 1 buckets 3 to
        // 255 (scores 768 to 65535), level 2 buckets 1 to 255 (up to 16777215) and level 3
        // everything beyond. The ranges meet without overlapping, so each higher score counts
        // once.
        int64_t bucket = score >> (8 * level), parentEnd = ((bucket >> 8) + 1) << 8;
        SqliteStatement& s = higher;
        // SQLite refuses new bindings on a statement that was stepped and not reset.
        s.Reset();
        s.Bind(1, key)
            .Bind(2, int64_t(level))
            .Bind(3, bucket)
            .Bind(4, level + 1 < kCountLevels ? parentEnd : INT64_MAX);
        if (s.Step()) rank += s.Int(0);
    }
    // And those with the same score who reached it first.
    SqliteStatement ties(r.db(),
                         "SELECT count(*) FROM board WHERE period = ?1 AND neg_score = ?2 AND "
                         "(achieved_at, account) < (?3, ?4)");
    bindPlace(ties);
    // The player's own row is not less than itself and stays out of the count; rank started at 1
    // for it.
    if (ties.Step()) rank += ties.Int(0);

    // Read from the player upwards, so that the limit keeps the nearest. At rank 5 with radius 2
    // they come as 4, 3 and are turned round below.
    SqliteStatement above(r.db(),
                          "SELECT b.account, b.neg_score, a.name FROM board b JOIN accounts a ON a.id = b.account "
                          "WHERE b.period = ?1 AND (b.neg_score, b.achieved_at, b.account) < (?2, ?3, ?4) "
                          "ORDER BY b.neg_score DESC, b.achieved_at DESC, b.account DESC LIMIT ?5");
    bindPlace(above);
    above.Bind(5, int64_t(radius));
    std::vector<BoardEntry> entries;
    while (above.Step()) entries.push_back(Entry(above, rank - int64_t(entries.size()) - 1));
    std::reverse(entries.begin(), entries.end());
    entries.push_back(Entry(mine, rank));

    SqliteStatement below(r.db(),
                          "SELECT b.account, b.neg_score, a.name FROM board b JOIN accounts a ON a.id = b.account "
                          "WHERE b.period = ?1 AND (b.neg_score, b.achieved_at, b.account) > (?2, ?3, ?4) "
                          "ORDER BY b.neg_score, b.achieved_at, b.account LIMIT ?5");
    bindPlace(below);
    below.Bind(5, int64_t(radius));
    for (int64_t next = rank + 1; below.Step(); ++next) entries.push_back(Entry(below, next));
    return entries;
}

}  // namespace server
