#include "server/postgres/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "server/Week.h"
#include "server/api/RecordingHash.h"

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
    // The reads as functions on the database's side: a player's own place
    // costs one round trip instead of six. Their plans are made once per
    // connection and never compiled (a plan made for each call's values, or
    // compiled for its guessed cost, costs more than the call). At each
    // width the rank counts the buckets above this score's that share its
    // parent, then the ties reached first; the counts are in their key's
    // index, so a rank never visits the table.
    R"(ALTER TABLE board_counts DROP CONSTRAINT board_counts_pkey,
         ADD PRIMARY KEY(period, level, bucket) INCLUDE(n);
       -- Each board row carries its player's name, in the rank's index too,
       -- so that the top and the neighbours are read from the index alone.
       ALTER TABLE board ADD COLUMN name TEXT NOT NULL DEFAULT '';
       UPDATE board b SET name = a.name FROM accounts a WHERE a.id = b.account AND a.name <> '';
       DROP INDEX board_rank;
       CREATE INDEX board_rank ON board(period, neg_score, achieved_at, account) INCLUDE(name);
       CREATE FUNCTION board_around(p_period BIGINT, p_account BIGINT, p_radius INT)
         RETURNS TABLE(a_rank BIGINT, a_account BIGINT, a_name TEXT, a_score BIGINT)
         LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan SET jit = off AS $fn$
       DECLARE
         v_neg BIGINT;
         v_at BIGINT;
         v_name TEXT;
         v_score BIGINT;
         v_rank BIGINT;
       BEGIN
         SELECT b.neg_score, b.achieved_at, b.name INTO v_neg, v_at, v_name FROM board b
           WHERE b.period = p_period AND b.account = p_account;
         IF NOT FOUND THEN
           RETURN;
         END IF;
         v_score := -v_neg;
         v_rank := 1
           + coalesce((SELECT sum(c.n) FROM board_counts c WHERE c.period = p_period AND c.level = 0
                       AND c.bucket > v_score AND c.bucket < (((v_score >> 8) + 1) << 8)), 0)
           + coalesce((SELECT sum(c.n) FROM board_counts c WHERE c.period = p_period AND c.level = 1
                       AND c.bucket > (v_score >> 8) AND c.bucket < (((v_score >> 16) + 1) << 8)), 0)
           + coalesce((SELECT sum(c.n) FROM board_counts c WHERE c.period = p_period AND c.level = 2
                       AND c.bucket > (v_score >> 16) AND c.bucket < (((v_score >> 24) + 1) << 8)), 0)
           + coalesce((SELECT sum(c.n) FROM board_counts c WHERE c.period = p_period AND c.level = 3
                       AND c.bucket > (v_score >> 24)), 0)
           + (SELECT count(*) FROM board b WHERE b.period = p_period AND b.neg_score = v_neg
              AND (b.achieved_at, b.account) < (v_at, p_account));
         -- The players above (places -1, -2, ...), this one (0) and below.
         RETURN QUERY
           SELECT v_rank + n.place, n.account, n.name, -n.neg_score
           FROM (
             SELECT u.account, u.neg_score, u.name,
                    -row_number() OVER (ORDER BY u.neg_score DESC, u.achieved_at DESC, u.account DESC) AS place
             FROM (SELECT b.account, b.neg_score, b.achieved_at, b.name FROM board b
                   WHERE b.period = p_period AND (b.neg_score, b.achieved_at, b.account) < (v_neg, v_at, p_account)
                   ORDER BY b.neg_score DESC, b.achieved_at DESC, b.account DESC LIMIT p_radius) u
             UNION ALL SELECT p_account, v_neg, v_name, 0::BIGINT
             UNION ALL
             SELECT d.account, d.neg_score, d.name,
                    row_number() OVER (ORDER BY d.neg_score, d.achieved_at, d.account)
             FROM (SELECT b.account, b.neg_score, b.achieved_at, b.name FROM board b
                   WHERE b.period = p_period AND (b.neg_score, b.achieved_at, b.account) > (v_neg, v_at, p_account)
                   ORDER BY b.neg_score, b.achieved_at, b.account LIMIT p_radius) d) n;
       END
       $fn$;
       -- The account of a secret's hash (the hash itself, which the caller
       -- compares in constant time), its place and its newest reports.
       CREATE FUNCTION own_board(p_hash BYTEA, p_period BIGINT, p_radius INT, p_recent INT)
         RETURNS TABLE(o_kind TEXT, o_id BIGINT, o_rank BIGINT, o_name TEXT, o_score BIGINT, o_status TEXT,
                       o_reason TEXT, o_hash BYTEA)
         LANGUAGE plpgsql STABLE SET plan_cache_mode = force_generic_plan SET jit = off AS $fn$
       DECLARE
         v_account BIGINT;
       BEGIN
         SELECT a.id, a.name, a.secret_hash INTO o_id, o_name, o_hash FROM accounts a WHERE a.secret_hash = p_hash;
         IF NOT FOUND THEN
           RETURN;
         END IF;
         v_account := o_id;
         o_kind := 'account';
         RETURN NEXT;
         RETURN QUERY SELECT 'entry'::TEXT, r.a_account, r.a_rank, r.a_name, r.a_score, NULL::TEXT, NULL::TEXT,
             NULL::BYTEA
           FROM board_around(p_period, v_account, p_radius) r;
         RETURN QUERY SELECT 'report'::TEXT, x.id, NULL::BIGINT, NULL::TEXT, x.score, x.status, x.reason, NULL::BYTEA
           FROM reports x WHERE x.account = v_account ORDER BY x.id DESC LIMIT p_recent;
       END
       $fn$;)",
    // A report is known by its account and its recording's SHA-256, as in
    // the SQLite store: the reports kept from before stay, the oldest of an
    // account's copies of one recording holds its hash, the later ones none.
    R"(ALTER TABLE reports ADD COLUMN recording_sha256 BYTEA;
       UPDATE reports SET recording_sha256 = sha256(recording);
       UPDATE reports SET recording_sha256 = NULL
         WHERE id NOT IN (SELECT min(id) FROM reports GROUP BY account, recording_sha256);
       CREATE UNIQUE INDEX reports_recording ON reports(account, recording_sha256);)",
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

// Whether the stored hash in (row, column) is `hash`, compared in constant
// time: the index found the row, but no timing may tell how near a guess was.
bool HoldsHash(const Rows& r, int row, int column, const SecretHash& hash) {
    std::string stored = r.Bytes(row, column);
    SecretHash storedHash{};
    if (stored.size() != storedHash.size()) return false;
    std::copy(stored.begin(), stored.end(), storedHash.begin());
    return SameHash(storedHash, hash);
}

}  // namespace

class PostgresStore::Connection {
public:
    explicit Connection(const std::string& info) : conn_(Connect(info)) {
        // The server's notices ("already exists, skipping") are not for the log.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Resets a connection the server dropped; throws when it stays down.
    void EnsureUp() {
        if (PQstatus(conn_) != CONNECTION_OK) {
            // A new session knows none of the old one's prepared statements.
            prepared_.clear();
            PQreset(conn_);
        }
        if (PQstatus(conn_) != CONNECTION_OK)
            throw StoreError(std::string("the database cannot be reached: ") + FirstLine(PQerrorMessage(conn_)));
    }

    // Statements without parameters, never prepared: the schema's steps and
    // a transaction's ends (a prepare inside a failed transaction fails too).
    void Execute(const char* sql) {
        EnsureUp();
        Check(Rows(PQexec(conn_, sql)));
    }

    // One statement with bound parameters, prepared on this connection the
    // first time it is run, so that later runs skip parsing and planning.
    Rows Run(const std::string& sql, const std::vector<Param>& params = {}) {
        EnsureUp();
        auto prepared = prepared_.find(sql);
        if (prepared == prepared_.end()) {
            std::string name = "s" + std::to_string(prepared_.size());
            Check(Rows(PQprepare(conn_, name.c_str(), sql.c_str(), int(params.size()), nullptr)));
            prepared = prepared_.emplace(sql, std::move(name)).first;
        }
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const Param& p : params) {
            values.push_back(p.value.c_str());
            lengths.push_back(int(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
        return Check(Rows(PQexecPrepared(conn_, prepared->second.c_str(), int(params.size()), values.data(),
                                         lengths.data(), formats.data(), 0)));
    }

    // Runs `body` in one transaction: committed at its end, rolled back when
    // it throws (a rollback that fails too never hides the first error).
    template <class Body>
    auto InTransaction(Body&& body) {
        Execute("BEGIN");
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                Execute("COMMIT");
            } else {
                auto result = body();
                Execute("COMMIT");
                return result;
            }
        } catch (...) {
            try {
                Execute("ROLLBACK");
            } catch (const StoreError&) {}
            throw;
        }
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

    // A database that does not answer is given up after a few seconds
    // rather than the system's TCP timeout (a connect_timeout in `info` wins).
    static PGconn* Connect(const std::string& info) {
        const char* keys[] = {"connect_timeout", "dbname", nullptr};
        const char* values[] = {"5", info.c_str(), nullptr};
        return PQconnectdbParams(keys, values, 1);
    }

    static std::string FirstLine(const char* text) {
        std::string s = text ? text : "";
        return s.substr(0, s.find('\n'));
    }
    PGconn* conn_;
    std::unordered_map<std::string, std::string> prepared_;  // SQL to its statement's name
};

// A pooled connection for one call, given back at its end. A call never
// takes a second one while it holds one, so a full pool cannot deadlock.
class PostgresStore::Lease {
public:
    explicit Lease(PostgresStore& store) : store_(store) {
        std::unique_lock lock(store.mutex_);
        bool free = store.returned_.wait_for(lock, std::chrono::seconds(kLeaseWaitSeconds),
                                             [&] { return !store.idle_.empty() || store.open_ < store.most_; });
        if (!free)
            throw StoreError("all " + std::to_string(store.most_) + " database connections stayed busy for " +
                             std::to_string(kLeaseWaitSeconds) + " s");
        if (!store.idle_.empty()) {
            connection_ = std::move(store.idle_.back());
            store.idle_.pop_back();
            return;
        }
        ++store.open_;
        lock.unlock();
        // Made outside the lock: a slow database must not hold up the calls
        // that have a connection already.
        connection_ = std::make_unique<Connection>(store.connection_);
    }
    ~Lease() {
        {
            std::lock_guard lock(store_.mutex_);
            store_.idle_.push_back(std::move(connection_));
        }
        store_.returned_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection* operator->() { return connection_.get(); }
    Connection& operator*() { return *connection_; }

private:
    static constexpr int kLeaseWaitSeconds = 5;
    PostgresStore& store_;
    std::unique_ptr<Connection> connection_;
};

PostgresStore::PostgresStore(std::string connection, int connections)
    : connection_(std::move(connection)), most_(std::max(1, connections)) {
    Migrate();
}

PostgresStore::~PostgresStore() = default;

void PostgresStore::Migrate() {
    Lease c(*this);
    c->InTransaction([&] {
        c->Run(std::string("SELECT pg_advisory_xact_lock(") + kMigrationLock + ")");
        c->Run("CREATE TABLE IF NOT EXISTS schema_migrations(version INT PRIMARY KEY, applied_at BIGINT NOT NULL)");
        Rows v = c->Run("SELECT coalesce(max(version), 0) FROM schema_migrations");
        for (int version = int(v.Int(0, 0)); version < kSchemaVersion; ++version) {
            c->Execute(kMigrations[version]);
            c->Run("INSERT INTO schema_migrations VALUES($1, extract(epoch FROM now())::bigint)", {P(version + 1)});
        }
    });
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

namespace {

std::optional<Account> AccountOf(PostgresStore::Connection& c, const SecretHash& hash);

}  // namespace

Account PostgresStore::SignIn(const SecretHash& hash, int64_t now, bool& created) {
    Lease c(*this);
    Rows made = c->Run(
        "INSERT INTO accounts(secret_hash, created_at) VALUES($1, $2) ON CONFLICT(secret_hash) DO NOTHING "
        "RETURNING id, name",
        {Bytes(hash.data(), hash.size()), P(now)});
    created = made.count() == 1;
    if (created) return Account{made.Int(0, 0), made.Text(0, 1)};
    auto found = AccountOf(*c, hash);
    if (!found) throw StoreError("an account just made cannot be read back");
    return *found;
}

std::optional<Account> PostgresStore::FindAccount(const SecretHash& hash) {
    Lease c(*this);
    return AccountOf(*c, hash);
}

namespace {

std::optional<Account> AccountOf(PostgresStore::Connection& c, const SecretHash& hash) {
    Rows r = c.Run("SELECT id, name, secret_hash FROM accounts WHERE secret_hash = $1",
                   {Bytes(hash.data(), hash.size())});
    if (r.count() == 0) return std::nullopt;
    if (!HoldsHash(r, 0, 2, hash)) return std::nullopt;
    return Account{r.Int(0, 0), r.Text(0, 1)};
}

}  // namespace

void PostgresStore::SetName(int64_t account, const std::string& name) {
    Lease c(*this);
    c->InTransaction([&] {
        // Under the account's lock, as a verdict's board rows are: a row
        // made meanwhile cannot keep the old name.
        c->Run("SELECT pg_advisory_xact_lock(1, $1::int)", {P(account % 2147483647)});
        c->Run("UPDATE accounts SET name = $1 WHERE id = $2", {P(name), P(account)});
        c->Run("UPDATE board SET name = $1 WHERE account = $2", {P(name), P(account)});
    });
}

AddedReport PostgresStore::AddReport(int64_t account, int64_t score, const std::string& recording, int64_t now) {
    RecordingHash hash = HashRecording(recording);
    Lease c(*this);
    return c->InTransaction([&] {
        // A copy sent at the same time waits on the first's row and then
        // does nothing; the read after it, a statement of its own, sees that
        // row once it committed.
        Rows made = c->Run(
            "INSERT INTO reports(account, score, recording, recording_sha256, status, reported_at) "
            "VALUES($1, $2, $3, $4, 'pending', $5) ON CONFLICT(account, recording_sha256) DO NOTHING "
            "RETURNING id, account, score, status, reason",
            {P(account), P(score), Bytes(recording.data(), recording.size()), Bytes(hash.data(), hash.size()), P(now)});
        AddedReport out;
        out.added = made.count() == 1;
        Rows found = out.added ? std::move(made)
                               : c->Run(
                                     "SELECT id, account, score, status, reason FROM reports "
                                     "WHERE account = $1 AND recording_sha256 = $2",
                                     {P(account), Bytes(hash.data(), hash.size())});
        if (found.count() != 1) throw StoreError("a report just kept cannot be read back");
        out.report = ReportState{found.Int(0, 0), found.Int(0, 1), found.Int(0, 2), found.Text(0, 3), found.Text(0, 4)};
        return out;
    });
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
    c->InTransaction([&] {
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
                    "INSERT INTO board(period, account, neg_score, achieved_at, report, name) "
                    "VALUES($1, $2, $3, $4, $5, (SELECT name FROM accounts WHERE id = $2)) "
                    "ON CONFLICT(period, account) DO UPDATE SET neg_score = excluded.neg_score, "
                    "achieved_at = excluded.achieved_at, report = excluded.report, name = excluded.name",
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
    });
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
        "SELECT account, neg_score, name FROM board WHERE period = $1 "
        "ORDER BY neg_score, achieved_at, account LIMIT $2",
        {P(PeriodKey(period, week)), P(int64_t(count))});
    std::vector<BoardEntry> out;
    for (int i = 0; i < r.count(); ++i) out.push_back({int64_t(i) + 1, r.Int(i, 0), r.Text(i, 2), -r.Int(i, 1)});
    return out;
}

std::vector<BoardEntry> PostgresStore::Around(Period period, int64_t week, int64_t account, int radius) {
    Lease c(*this);
    Rows r = c->Run("SELECT * FROM board_around($1, $2, $3) ORDER BY 1",
                    {P(PeriodKey(period, week)), P(account), P(int64_t(radius))});
    std::vector<BoardEntry> out;
    for (int i = 0; i < r.count(); ++i) out.push_back({r.Int(i, 0), r.Int(i, 1), r.Text(i, 2), r.Int(i, 3)});
    return out;
}

OwnBoard PostgresStore::OwnBoardOf(const SecretHash& hash, Period period, int64_t week, int radius, int recent) {
    Lease c(*this);
    Rows r = c->Run("SELECT * FROM own_board($1, $2, $3, $4)",
                    {Bytes(hash.data(), hash.size()), P(PeriodKey(period, week)), P(int64_t(radius)),
                     P(int64_t(recent))});
    OwnBoard out;
    if (r.count() == 0 || r.Text(0, 0) != "account") return out;
    if (!HoldsHash(r, 0, 7, hash)) return out;
    int64_t account = r.Int(0, 1);
    out.account = Account{account, r.Text(0, 3)};
    for (int i = 1; i < r.count(); ++i) {
        if (r.Text(i, 0) == "entry")
            out.entries.push_back({r.Int(i, 2), r.Int(i, 1), r.Text(i, 3), r.Int(i, 4)});
        else
            out.reports.push_back({r.Int(i, 1), account, r.Int(i, 4), r.Text(i, 5), r.Text(i, 6)});
    }
    std::sort(out.entries.begin(), out.entries.end(),
              [](const BoardEntry& x, const BoardEntry& y) { return x.rank < y.rank; });
    return out;
}

}  // namespace server
