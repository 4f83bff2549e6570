#include "server/postgres/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "server/Week.h"

namespace server {

namespace {

// The schema, one step per version, as the SQLite store's: scores negated
// on the board and bucket counts at four widths for the ranks. A job taken
// longer ago than kStaleSeconds by an instance that never finished it is
// taken again.
const char* const kMigrations[] = {
    R"(CREATE TABLE accounts(
         id BIGSERIAL PRIMARY KEY,
         secret_hash BYTEA NOT NULL UNIQUE,
         name TEXT NOT NULL DEFAULT '',
         created_at BIGINT NOT NULL);
       CREATE TABLE reports(
         id BIGSERIAL PRIMARY KEY,
         account BIGINT NOT NULL REFERENCES accounts(id),
         score BIGINT NOT NULL,
         recording BYTEA NOT NULL,
         status TEXT NOT NULL,
         reason TEXT NOT NULL DEFAULT '',
         reported_at BIGINT NOT NULL,
         taken_at BIGINT,
         verified_at BIGINT);
       CREATE INDEX reports_queue ON reports(status, id);
       CREATE INDEX reports_account ON reports(account, id);
       CREATE TABLE board(
         period BIGINT NOT NULL,
         account BIGINT NOT NULL REFERENCES accounts(id),
         neg_score BIGINT NOT NULL,
         achieved_at BIGINT NOT NULL,
         report BIGINT NOT NULL,
         PRIMARY KEY(period, account));
       CREATE INDEX board_rank ON board(period, neg_score, achieved_at, account);
       CREATE TABLE board_counts(
         period BIGINT NOT NULL,
         level INT NOT NULL,
         bucket BIGINT NOT NULL,
         n BIGINT NOT NULL,
         PRIMARY KEY(period, level, bucket));)",
};
constexpr int kSchemaVersion = int(std::size(kMigrations));
constexpr int kCountLevels = 4;
constexpr int64_t kStaleSeconds = 600;
// Taken by every instance that migrates, so that two never migrate at once.
constexpr const char* kMigrationLock = "727211";

int64_t PeriodKey(Period period, int64_t week) {
    return period == Period::AllTime ? -1 : week;
}

// One parameter: text, or bytes sent as they are.
struct Param {
    std::string value;
    bool binary = false;
};
Param P(int64_t n) {
    return {std::to_string(n)};
}
Param P(std::string text) {
    return {std::move(text)};
}
Param Bytes(const void* data, size_t size) {
    return {std::string(static_cast<const char*>(data), size), true};
}

// A result that clears itself.
class Rows {
public:
    explicit Rows(PGresult* r) : r_(r) {}
    ~Rows() { PQclear(r_); }
    Rows(Rows&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    PGresult* raw() const { return r_; }
    int count() const { return PQntuples(r_); }
    int64_t Int(int row, int column) const { return std::strtoll(PQgetvalue(r_, row, column), nullptr, 10); }
    std::string Text(int row, int column) const { return PQgetvalue(r_, row, column); }
    bool IsNull(int row, int column) const { return PQgetisnull(r_, row, column); }
    // A BYTEA column read in text form ("\x" and hexadecimal digits).
    std::string Bytes(int row, int column) const {
        size_t size = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, column)),
                                             &size);
        std::string out(reinterpret_cast<const char*>(raw), size);
        PQfreemem(raw);
        return out;
    }

private:
    PGresult* r_;
};

}  // namespace

class PostgresStore::Connection {
public:
    explicit Connection(const std::string& info) : conn_(PQconnectdb(info.c_str())) {
        // The server's notices ("already exists, skipping") are not for the log.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Resets a connection the server dropped; throws when it stays down.
    void EnsureUp() {
        if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw StoreError(std::string("the database cannot be reached: ") + FirstLine(PQerrorMessage(conn_)));
    }

    // Several statements without parameters (the schema's steps).
    void RunScript(const char* sql) {
        EnsureUp();
        Check(Rows(PQexec(conn_, sql)));
    }

    Rows Run(const char* sql, const std::vector<Param>& params = {}) {
        EnsureUp();
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const Param& p : params) {
            values.push_back(p.value.c_str());
            lengths.push_back(int(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
        return Check(Rows(
            PQexecParams(conn_, sql, int(params.size()), nullptr, values.data(), lengths.data(), formats.data(), 0)));
    }

private:
    Rows Check(Rows rows) {
        ExecStatusType status = PQresultStatus(rows.raw());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // The primary message only: its detail may quote the values.
            const char* primary = PQresultErrorField(rows.raw(), PG_DIAG_MESSAGE_PRIMARY);
            const char* code = PQresultErrorField(rows.raw(), PG_DIAG_SQLSTATE);
            std::string why = primary ? primary : FirstLine(PQerrorMessage(conn_));
            if (code && std::string(code) == "53100") why = "the database's disk is full (" + why + ")";
            throw StoreError("the database refused a statement: " + why);
        }
        return rows;
    }

    static std::string FirstLine(const char* text) {
        std::string s = text ? text : "";
        return s.substr(0, s.find('\n'));
    }
    PGconn* conn_;
};

// A pooled connection for one call; a connection that failed is dropped.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store_(store) {
        std::lock_guard lock(store.mutex_);
        if (!store.idle_.empty()) {
            connection_ = std::move(store.idle_.back());
            store.idle_.pop_back();
        }
        if (!connection_) connection_ = std::make_unique<Connection>(store.connection_);
    }
    ~Lease() {
        std::lock_guard lock(store_.mutex_);
        store_.idle_.push_back(std::move(connection_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() { return connection_.get(); }

private:
    PostgresStore& store_;
    std::unique_ptr<Connection> connection_;
};

PostgresStore::PostgresStore(std::string connection) : connection_(std::move(connection)) {
    Migrate();
}

PostgresStore::~PostgresStore() = default;

void PostgresStore::Migrate() {
    Lease c(*this);
    c->Run("BEGIN");
    try {
        c->Run((std::string("SELECT pg_advisory_xact_lock(") + kMigrationLock + ")").c_str());
        c->Run("CREATE TABLE IF NOT EXISTS schema_migrations(version INT PRIMARY KEY, applied_at BIGINT NOT NULL)");
        Rows v = c->Run("SELECT coalesce(max(version), 0) FROM schema_migrations");
        for (int version = int(v.Int(0, 0)); version < kSchemaVersion; ++version) {
            c->RunScript(kMigrations[version]);
            c->Run("INSERT INTO schema_migrations VALUES($1, extract(epoch FROM now())::bigint)", {P(version + 1)});
        }
        c->Run("COMMIT");
    } catch (...) {
        c->Run("ROLLBACK");
        throw;
    }
}

int PostgresStore::SchemaVersion() {
    Lease c(*this);
    return int(c->Run("SELECT coalesce(max(version), 0) FROM schema_migrations").Int(0, 0));
}

bool PostgresStore::Reachable() {
    try {
        Lease c(*this);
        c->Run("SELECT 1");
        return true;
    } catch (const StoreError&) {
        return false;
    }
}

Account PostgresStore::SignIn(const SecretHash& hash, int64_t now, bool& created) {
    Lease c(*this);
    Rows made = c->Run(
        "INSERT INTO accounts(secret_hash, created_at) VALUES($1, $2) ON CONFLICT(secret_hash) DO NOTHING "
        "RETURNING id, name",
        {Bytes(hash.data(), hash.size()), P(now)});
    created = made.count() == 1;
    if (created) return Account{made.Int(0, 0), made.Text(0, 1)};
    auto found = FindAccount(hash);
    if (!found) throw StoreError("an account just made cannot be read back");
    return *found;
}

std::optional<Account> PostgresStore::FindAccount(const SecretHash& hash) {
    Lease c(*this);
    Rows r = c->Run("SELECT id, name, secret_hash FROM accounts WHERE secret_hash = $1",
                    {Bytes(hash.data(), hash.size())});
    if (r.count() == 0) return std::nullopt;
    std::string stored = r.Bytes(0, 2);
    SecretHash storedHash{};
    if (stored.size() != storedHash.size()) return std::nullopt;
    std::copy(stored.begin(), stored.end(), storedHash.begin());
    if (!SameHash(storedHash, hash)) return std::nullopt;
    return Account{r.Int(0, 0), r.Text(0, 1)};
}

void PostgresStore::SetName(int64_t account, const std::string& name) {
    Lease c(*this);
    c->Run("UPDATE accounts SET name = $1 WHERE id = $2", {P(name), P(account)});
}

int64_t PostgresStore::AddReport(int64_t account, int64_t score, const std::string& recording, int64_t now) {
    Lease c(*this);
    Rows r = c->Run(
        "INSERT INTO reports(account, score, recording, status, reported_at) VALUES($1, $2, $3, 'pending', $4) "
        "RETURNING id",
        {P(account), P(score), Bytes(recording.data(), recording.size()), P(now)});
    return r.Int(0, 0);
}

std::optional<ReportState> PostgresStore::Report(int64_t report) {
    Lease c(*this);
    Rows r = c->Run("SELECT id, account, score, status, reason FROM reports WHERE id = $1", {P(report)});
    if (r.count() == 0) return std::nullopt;
    return ReportState{r.Int(0, 0), r.Int(0, 1), r.Int(0, 2), r.Text(0, 3), r.Text(0, 4)};
}

std::vector<ReportState> PostgresStore::RecentReports(int64_t account, int count) {
    Lease c(*this);
    Rows r =
        c->Run("SELECT id, account, score, status, reason FROM reports WHERE account = $1 ORDER BY id DESC LIMIT $2",
               {P(account), P(int64_t(count))});
    std::vector<ReportState> out;
    for (int i = 0; i < r.count(); ++i)
        out.push_back({r.Int(i, 0), r.Int(i, 1), r.Int(i, 2), r.Text(i, 3), r.Text(i, 4)});
    return out;
}

std::optional<VerificationJob> PostgresStore::TakeJob(int64_t now) {
    Lease c(*this);
    Rows r = c->Run(
        "UPDATE reports SET status = 'verifying', taken_at = $1 WHERE id = ("
        "SELECT id FROM reports WHERE status = 'pending' OR (status = 'verifying' AND taken_at < $2) "
        "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
        "RETURNING id, account, score, reported_at, recording",
        {P(now), P(now - kStaleSeconds)});
    if (r.count() == 0) return std::nullopt;
    return VerificationJob{r.Int(0, 0), r.Int(0, 1), r.Int(0, 2), r.Int(0, 3), r.Bytes(0, 4)};
}

void PostgresStore::FinishJob(const VerificationJob& job, bool verified, const std::string& reason, int64_t now) {
    Lease c(*this);
    c->Run("BEGIN");
    try {
        c->Run("UPDATE reports SET status = $1, reason = $2, verified_at = $3 WHERE id = $4",
               {P(verified ? "verified" : "refused"), P(reason), P(now), P(job.report)});
        if (verified) {
            // One account's rows change in turn, however many instances verify.
            c->Run("SELECT pg_advisory_xact_lock(1, $1::int)", {P(job.account % 2147483647)});
            for (int64_t period : {PeriodKey(Period::AllTime, 0), WeekOf(job.reportedAt)}) {
                Rows before = c->Run("SELECT -neg_score FROM board WHERE period = $1 AND account = $2",
                                     {P(period), P(job.account)});
                std::optional<int64_t> old;
                if (before.count() == 1) old = before.Int(0, 0);
                if (old && *old >= job.score) continue;
                c->Run(
                    "INSERT INTO board(period, account, neg_score, achieved_at, report) VALUES($1, $2, $3, $4, $5) "
                    "ON CONFLICT(period, account) DO UPDATE SET neg_score = excluded.neg_score, "
                    "achieved_at = excluded.achieved_at, report = excluded.report",
                    {P(period), P(job.account), P(-job.score), P(job.reportedAt), P(job.report)});
                for (int level = 0; level < kCountLevels; ++level) {
                    auto add = [&](int64_t score, int64_t n) {
                        c->Run(
                            "INSERT INTO board_counts(period, level, bucket, n) VALUES($1, $2, $3, $4) "
                            "ON CONFLICT(period, level, bucket) DO UPDATE SET n = board_counts.n + excluded.n",
                            {P(period), P(int64_t(level)), P(score >> (8 * level)), P(n)});
                    };
                    if (old) add(*old, -1);
                    add(job.score, 1);
                }
            }
        }
        c->Run("COMMIT");
    } catch (...) {
        try {
            c->Run("ROLLBACK");
        } catch (const StoreError&) {}
        throw;
    }
}

void PostgresStore::ReturnJob(int64_t report) {
    Lease c(*this);
    c->Run("UPDATE reports SET status = 'pending' WHERE id = $1 AND status = 'verifying'", {P(report)});
}

int64_t PostgresStore::PendingCount() {
    Lease c(*this);
    return c->Run("SELECT count(*) FROM reports WHERE status IN ('pending', 'verifying')").Int(0, 0);
}

std::vector<BoardEntry> PostgresStore::Top(Period period, int64_t week, int count) {
    Lease c(*this);
    Rows r = c->Run(
        "SELECT b.account, b.neg_score, a.name FROM board b JOIN accounts a ON a.id = b.account "
        "WHERE b.period = $1 ORDER BY b.neg_score, b.achieved_at, b.account LIMIT $2",
        {P(PeriodKey(period, week)), P(int64_t(count))});
    std::vector<BoardEntry> out;
    for (int i = 0; i < r.count(); ++i) out.push_back({int64_t(i) + 1, r.Int(i, 0), r.Text(i, 2), -r.Int(i, 1)});
    return out;
}

std::vector<BoardEntry> PostgresStore::Around(Period period, int64_t week, int64_t account, int radius) {
    Lease c(*this);
    int64_t key = PeriodKey(period, week);
    Rows mine = c->Run(
        "SELECT b.account, b.neg_score, a.name, b.achieved_at FROM board b JOIN accounts a ON a.id = b.account "
        "WHERE b.period = $1 AND b.account = $2",
        {P(key), P(account)});
    if (mine.count() == 0) return {};
    int64_t negScore = mine.Int(0, 1), at = mine.Int(0, 3), score = -negScore;
    // The rank in one round trip: at each width the buckets above this
    // score's that share its parent, and the ties reached first.
    std::vector<Param> rankParams = {P(key), P(negScore), P(at), P(account)};
    for (int level = 0; level < kCountLevels; ++level) {
        int64_t bucket = score >> (8 * level), parentEnd = ((bucket >> 8) + 1) << 8;
        rankParams.push_back(P(bucket));
        rankParams.push_back(P(level + 1 < kCountLevels ? parentEnd : INT64_MAX));
    }
    int64_t rank = c->Run(
                        "SELECT 1 + (SELECT coalesce(sum(n), 0) FROM board_counts WHERE period = $1 AND ("
                        "(level = 0 AND bucket > $5 AND bucket < $6) OR (level = 1 AND bucket > $7 AND bucket < $8) "
                        "OR (level = 2 AND bucket > $9 AND bucket < $10) "
                        "OR (level = 3 AND bucket > $11 AND bucket < $12)))::bigint "
                        "+ (SELECT count(*) FROM board WHERE period = $1 AND neg_score = $2 "
                        "AND (achieved_at, account) < ($3, $4))",
                        rankParams)
                       .Int(0, 0);
    std::vector<Param> place = {P(key), P(negScore), P(at), P(account)};
    place.push_back(P(int64_t(radius)));
    Rows above = c->Run(
        "SELECT b.account, b.neg_score, a.name FROM board b JOIN accounts a ON a.id = b.account "
        "WHERE b.period = $1 AND (b.neg_score, b.achieved_at, b.account) < ($2, $3, $4) "
        "ORDER BY b.neg_score DESC, b.achieved_at DESC, b.account DESC LIMIT $5",
        place);
    std::vector<BoardEntry> out;
    for (int i = above.count() - 1; i >= 0; --i)
        out.push_back({rank - int64_t(i) - 1, above.Int(i, 0), above.Text(i, 2), -above.Int(i, 1)});
    out.push_back({rank, account, mine.Text(0, 2), score});
    Rows below = c->Run(
        "SELECT b.account, b.neg_score, a.name FROM board b JOIN accounts a ON a.id = b.account "
        "WHERE b.period = $1 AND (b.neg_score, b.achieved_at, b.account) > ($2, $3, $4) "
        "ORDER BY b.neg_score, b.achieved_at, b.account LIMIT $5",
        place);
    for (int i = 0; i < below.count(); ++i)
        out.push_back({rank + int64_t(i) + 1, below.Int(i, 0), below.Text(i, 2), -below.Int(i, 1)});
    return out;
}

}  // namespace server
