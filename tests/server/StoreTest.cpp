// The stores, SQLite and PostgreSQL, with the same tests: the board keeps
// each account's best, ranks in order with ties to the earlier score, and the
// queue hands each job out once. Then what is each engine's own: SQLite's
// file after a crash or on a full disk, PostgreSQL shared by two instances
// and restarted under them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "server/PostgresCluster.h"
#include "server/Week.h"
#include "server/postgres/PostgresStore.h"
#include "server/sqlite/SqliteStore.h"
#include "support/FailingDisk.h"
#include "support/TempFolder.h"

namespace server {

namespace {

// Gives a test a store of its own. SQLite gets a file in the caller's folder, which must outlive
// the store; PostgreSQL gets a new database on the shared cluster, numbered by a counter that
// lasts for the process, so `board1` and `board2` come from two calls and hold none of each
// other's rows. With no cluster it throws, which fails the test and does not skip it.
std::unique_ptr<Store> MakeStore(const std::string& engine, const testsupport::TempFolder& folder) {
    if (engine == "sqlite") return std::make_unique<SqliteStore>(folder / "board.db");
    static int databases = 0;
    auto& cluster = servertest::Cluster();
    if (!cluster.running()) throw std::runtime_error("no PostgreSQL cluster: " + cluster.error());
    return std::make_unique<PostgresStore>(cluster.NewDatabase("board" + std::to_string(++databases)));
}

struct Board {
    // The members are initialised in the order they are declared, not in the order written here:
    // `folder` first, as MakeStore puts the SQLite file in it, then `owned`, then the reference to
    // what it owns. Moving `store` or `owned` up would use a member before it exists.
    explicit Board(const std::string& engine = "sqlite") : owned(MakeStore(engine, folder)), store(*owned) {}
    testsupport::TempFolder folder{"slowmo-server-store"};
    std::unique_ptr<Store> owned;
    Store& store;

    int64_t Account(int n) {
        bool created = false;
        SecretHash hash = HashSecret("secret" + std::to_string(n));
        return store.SignIn(hash, 0, created).id;
    }
    // Numbers the recordings. The same bytes from one account are the same report and are not
    // queued again, so a repeated text would leave TakeJob with nothing and stop the helper at its
    // assertion.
    int runs = 0;
    // A report by `account` verified at once, each of its own recording.
    void Verified(int64_t account, int64_t score, int64_t at) {
        store.AddReport(account, score, "run " + std::to_string(++runs), at);
        // Hands out the oldest waiting report, so this helper needs an empty queue: with one
        // already pending, that one would be verified and the new one left behind.
        auto job = store.TakeJob(at);
        ASSERT_TRUE(job);
        store.FinishJob(*job, true, "", at);
    }
};

std::vector<std::pair<int64_t, int64_t>> RanksAndScores(const std::vector<BoardEntry>& entries) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const auto& e : entries) out.emplace_back(e.rank, e.score);
    return out;
}

// The parameter is an engine's name as MakeStore takes it, where any name but `sqlite` means
// PostgreSQL; each TEST_P below runs once with either engine.
class BothStores : public ::testing::TestWithParam<std::string> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, BothStores, ::testing::Values("sqlite", "postgres"));

TEST_P(BothStores, EachAccountKeepsItsBestAndTiesGoToTheEarlier) {
    Board b(GetParam());
    int64_t a = b.Account(1), c = b.Account(2), d = b.Account(3);
    const int64_t monday = 1798416000;  // 2026-12-28 00:00 UTC
    b.Verified(a, 500, monday);
    // a's best must keep its own time as well as its score. Were the time moved to +10 by this
    // report, c's 500 at +5 would come out ahead in the tie.
    b.Verified(a, 300, monday + 10);         // lower: the 500 stays
    b.Verified(c, 500, monday + 5);          // a tie, later than a's
    b.Verified(d, 900, monday + 7 * 86400);  // next week
    auto top = b.store.Top(Period::AllTime, 0, 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].account, d);
    EXPECT_EQ(top[1].account, a);
    EXPECT_EQ(top[2].account, c);
    EXPECT_EQ(RanksAndScores(top), (std::vector<std::pair<int64_t, int64_t>>{{1, 900}, {2, 500}, {3, 500}}));
    EXPECT_EQ(b.store.Top(Period::Week, WeekOf(monday), 10).size(), 2u) << "the week before holds a and c";
    EXPECT_EQ(b.store.Top(Period::Week, WeekOf(monday + 7 * 86400), 10).size(), 1u);
}

TEST_P(BothStores, AroundGivesTheRanksOnEachSide) {
    Board b(GetParam());
    std::vector<int64_t> accounts;
    for (int i = 0; i < 9; ++i) {
        accounts.push_back(b.Account(i));
        b.Verified(accounts.back(), 1000 - 100 * i, 100 + i);
    }
    auto around = b.store.Around(Period::AllTime, 0, accounts[4], 2);
    EXPECT_EQ(RanksAndScores(around),
              (std::vector<std::pair<int64_t, int64_t>>{{3, 800}, {4, 700}, {5, 600}, {6, 500}, {7, 400}}));
    // At the top the window is cut short and not shifted down, so rank 1 with two on each side
    // gives three rows and not five.
    EXPECT_EQ(RanksAndScores(b.store.Around(Period::AllTime, 0, accounts[0], 2)),
              (std::vector<std::pair<int64_t, int64_t>>{{1, 1000}, {2, 900}, {3, 800}}))
        << "the top has no one above";
    EXPECT_TRUE(b.store.Around(Period::AllTime, 0, b.Account(99), 2).empty()) << "no verified score";
}

// A player's own read: the account of the secret, the same place as Around
// gives, and the newest reports first; nothing for a secret no account has.
TEST_P(BothStores, OwnBoardIsTheAccountItsPlaceAndItsNewestReports) {
    Board b(GetParam());
    std::vector<int64_t> accounts;
    for (int i = 0; i < 6; ++i) {
        accounts.push_back(b.Account(i));
        b.Verified(accounts.back(), 600 - 100 * i, 100 + i);
    }
    // A name given before the first verified score is on the board with it.
    int64_t late = b.Account(9);
    // The name is set while the account has no board row, so it has to be picked up when the row
    // is made. With 50 points the account is seventh and last, which is why `back()` finds it in
    // both reads.
    b.store.SetName(late, "Bo");
    b.Verified(late, 50, 300);
    EXPECT_EQ(b.store.Top(Period::AllTime, 0, 10).back().name, "Bo");
    EXPECT_EQ(b.store.Around(Period::AllTime, 0, accounts[5], 1).back().name, "Bo");

    int64_t me = accounts[3];
    b.store.SetName(me, "Ada");
    int64_t refused = b.store.AddReport(me, 999, "forged", 200).report.id;
    // The queue must hold only the forged report here, since TakeJob gives no choice of job. That
    // is why the later one is added afterwards, which also leaves it pending for the checks.
    b.store.FinishJob(*b.store.TakeJob(200), false, "never reached", 201);
    int64_t pending = b.store.AddReport(me, 50, "later", 202).report.id;

    // The last two numbers are the places on each side and the most reports to give. `secret3` is
    // what `Account(3)` signed in with, so this reads the board as that player, with 300 points at
    // rank 4.
    OwnBoard own = b.store.OwnBoardOf(HashSecret("secret3"), Period::AllTime, 0, 2, 2);
    ASSERT_TRUE(own.account);
    EXPECT_EQ(own.account->id, me);
    EXPECT_EQ(own.account->name, "Ada");
    EXPECT_EQ(RanksAndScores(own.entries), RanksAndScores(b.store.Around(Period::AllTime, 0, me, 2)));
    EXPECT_EQ(RanksAndScores(own.entries),
              (std::vector<std::pair<int64_t, int64_t>>{{2, 500}, {3, 400}, {4, 300}, {5, 200}, {6, 100}}));
    EXPECT_EQ(own.entries.at(2).name, "Ada");
    ASSERT_EQ(own.reports.size(), 2u) << "the newest two of three";
    EXPECT_EQ(own.reports[0].id, pending);
    EXPECT_EQ(own.reports[0].status, "pending");
    EXPECT_EQ(own.reports[1].id, refused);
    EXPECT_EQ(own.reports[1].reason, "never reached");

    // The reports were made within minutes of time 0, so they fall in week `WeekOf(0)` and the
    // week after it is empty. The list of reports does not depend on the period, so it still has
    // two.
    OwnBoard week = b.store.OwnBoardOf(HashSecret("secret3"), Period::Week, WeekOf(0) + 1, 2, 2);
    ASSERT_TRUE(week.account) << "an account with no score this week is still signed in";
    EXPECT_TRUE(week.entries.empty());
    EXPECT_EQ(week.reports.size(), 2u);
    EXPECT_FALSE(b.store.OwnBoardOf(HashSecret("nobody"), Period::AllTime, 0, 2, 2).account);
}

// Ranks come from bucket counts at four widths: scores spread over the whole
// 32-bit range, with ties and raised scores, rank as a plain sort does.
TEST_P(BothStores, RanksAgreeWithASortAcrossEveryBucketWidth) {
    Board b(GetParam());
    // A fixed seed, and a generator whose sequence the standard fixes, so a failure comes back
    // with the same scores and both engines get the same rows.
    std::mt19937 random(7);
    const int64_t spans[] = {300, 70000, 20000000, 2147483647};
    std::vector<std::tuple<int64_t, int64_t, int64_t>> rows;  // score, when, account
    for (int i = 0; i < 64; ++i) {
        int64_t account = b.Account(i);
        int64_t score = int64_t(random() % uint64_t(spans[i % 4] + 1));
        // Takes the score of an earlier row for i = 7, 14 and so on up to 63, nine times in all;
        // at 0 there is no row to copy yet.
        if (i % 7 == 0 && !rows.empty()) score = std::get<0>(rows[random() % rows.size()]);  // a tie
        // The second report moves the account from one place to another, so the counts have to
        // lose the old score as well as gain the new one; a leftover would push the ranks below it
        // down by one.
        b.Verified(account, score / 2, 10 + i);  // a first, lower score, then the real one
        b.Verified(account, score, 1000 + i);
        // A score of 0 is its own half, so the second report is no better and the first time, 10 +
        // i, stands. For 301 the half is 150, the score is raised and the time is 1000 + i.
        rows.emplace_back(score, score / 2 == score ? 10 + i : 1000 + i, account);
    }
    // Higher score first, by the minus sign, then the earlier time, then the lower account number.
    // The times here are distinct (10 to 73 and 1000 to 1063), so the account number does not come
    // into play.
    std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
        return std::make_tuple(-std::get<0>(x), std::get<1>(x), std::get<2>(x)) <
               std::make_tuple(-std::get<0>(y), std::get<1>(y), std::get<2>(y));
    });
    for (size_t i = 0; i < rows.size(); ++i) {
        auto around = b.store.Around(Period::AllTime, 0, std::get<2>(rows[i]), 0);
        ASSERT_EQ(around.size(), 1u);
        EXPECT_EQ(around[0].rank, int64_t(i) + 1) << "score " << std::get<0>(rows[i]);
    }
}

TEST_P(BothStores, TheQueueHandsOutEachJobOnceAndARefusalStaysOffTheBoard) {
    Board b(GetParam());
    int64_t a = b.Account(1);
    int64_t first = b.store.AddReport(a, 10, "one", 1).report.id;
    int64_t second = b.store.AddReport(a, 20, "two", 2).report.id;
    EXPECT_EQ(b.store.PendingCount(), 2);
    auto job1 = b.store.TakeJob(3), job2 = b.store.TakeJob(3);
    ASSERT_TRUE(job1 && job2);
    EXPECT_EQ(job1->report, first);
    EXPECT_EQ(job2->recording, "two");
    EXPECT_FALSE(b.store.TakeJob(3));
    // Goes by the report's number. The first job stays taken, so the next call can only hand out
    // this one.
    b.store.ReturnJob(second);
    auto again = b.store.TakeJob(4);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->report, second);
    b.store.FinishJob(*job1, false, "made up", 5);
    EXPECT_EQ(b.store.Report(first)->status, "refused");
    EXPECT_EQ(b.store.Report(first)->reason, "made up");
    EXPECT_TRUE(b.store.Top(Period::AllTime, 0, 10).empty());
}

// A report is its account's and its recording's bytes: the same recording
// sent again is that report as it now stands, in every state, and is never
// queued again; a refused one stays refused with its reason. Another
// recording, or the same from another account, is a report of its own.
TEST_P(BothStores, TheSameRecordingSentAgainIsTheSameReport) {
    Board b(GetParam());
    int64_t a = b.Account(1), other = b.Account(2);
    AddedReport first = b.store.AddReport(a, 10, "run", 1);
    EXPECT_TRUE(first.added);
    EXPECT_EQ(first.report.status, "pending");
    // Sends the recording once more with another score (99) and time (9), checks that no report
    // was made, and returns the stored one, so that the caller can see what state it is in and
    // that it kept its 10 points.
    auto again = [&](const std::string& recording, int64_t id) {
        AddedReport r = b.store.AddReport(a, 99, recording, 9);
        EXPECT_FALSE(r.added) << recording;
        EXPECT_EQ(r.report.id, id) << recording;
        return r.report;
    };
    EXPECT_EQ(again("run", first.report.id).status, "pending");
    EXPECT_EQ(again("run", first.report.id).score, 10) << "the score first reported";
    EXPECT_EQ(b.store.PendingCount(), 1);
    auto job = b.store.TakeJob(2);
    ASSERT_TRUE(job);
    EXPECT_EQ(again("run", first.report.id).status, "verifying");
    EXPECT_FALSE(b.store.TakeJob(3)) << "a copy queued a second replay";
    b.store.FinishJob(*job, false, "never reached", 4);
    ReportState refused = again("run", first.report.id);
    EXPECT_EQ(refused.status, "refused");
    EXPECT_EQ(refused.reason, "never reached");
    EXPECT_FALSE(b.store.TakeJob(5)) << "a refused report is not replayed again";

    struct Case {
        const char* what;
        int64_t account;
        std::string recording;
    };
    // The third recording gives its length because it has a zero byte inside; without the 3 the
    // string would end after `r`. One added newline is enough to make a different report: the
    // bytes count as they come and are not trimmed.
    const Case cases[] = {
        {"a recording one byte longer", a, "run\n"},
        {"the same recording from another account", other, "run"},
        {"bytes that are not text", a, std::string("r\0\xff", 3)},
    };
    std::set<int64_t> ids = {first.report.id};
    for (const Case& c : cases) {
        AddedReport r = b.store.AddReport(c.account, 20, c.recording, 6);
        EXPECT_TRUE(r.added) << c.what;
        EXPECT_EQ(r.report.status, "pending") << c.what;
        EXPECT_TRUE(ids.insert(r.report.id).second) << c.what;
        // No other report is waiting at this point, because each earlier one has been finished;
        // the job handed out is thus the report just added.
        auto taken = b.store.TakeJob(7);
        ASSERT_TRUE(taken) << c.what;
        EXPECT_EQ(taken->recording, c.recording) << c.what;
        b.store.FinishJob(*taken, true, "", 8);
        AddedReport copy = b.store.AddReport(c.account, 20, c.recording, 9);
        EXPECT_FALSE(copy.added) << c.what;
        EXPECT_EQ(copy.report.id, r.report.id) << c.what;
        EXPECT_EQ(copy.report.status, "verified") << c.what;
    }
    EXPECT_EQ(b.store.RecentReports(a, 10).size(), 3u);
    EXPECT_EQ(b.store.RecentReports(other, 10).size(), 1u);
    EXPECT_EQ(b.store.PendingCount(), 0);
}

// Copies of one recording sent at the same moment (a client that sent again
// while its first request was still under way) make one report.
TEST_P(BothStores, CopiesSentAtOnceMakeOneReport) {
    Board b(GetParam());
    int64_t a = b.Account(1);
    for (int round = 0; round < 5; ++round) {
        std::string recording = "at once " + std::to_string(round);
        // Holds the senders until they have all been started, so that their calls overlap; without
        // it the first could be done before the last begins.
        std::atomic<bool> go{false};
        std::atomic<int> failures{0};
        // Made at full size before the threads start: each writes its own element, the vector must
        // not move them, and they are read only after the joins.
        std::vector<AddedReport> kept(6);
        std::vector<std::thread> senders;
        for (AddedReport& k : kept)
            senders.emplace_back([&, &k = k] {
                while (!go) std::this_thread::yield();
                try {
                    k = b.store.AddReport(a, 10, recording, 1);
                } catch (const StoreError&) {
                    // An exception that leaves a thread ends the whole program, so it is counted
                    // here. The senders that lose the race must get the kept report too, not an
                    // error, hence the 0 below.
                    ++failures;
                }
            });
        go = true;
        for (auto& s : senders) s.join();
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const AddedReport& k) { return k.added; }), 1);
        for (const AddedReport& k : kept) EXPECT_EQ(k.report.id, kept[0].report.id) << recording;
    }
    EXPECT_EQ(b.store.RecentReports(a, 10).size(), 5u);
    EXPECT_EQ(b.store.PendingCount(), 5);
}

namespace {

// A store as the schema before recordings were hashed left it (written out
// here by hand, tables only: the read functions are not touched), holding an
// account that sent one recording three times (two of them verified, one
// still pending) and the same recording from another account.
const char* kOldSchema[] = {
    // SQLite at user_version 2
    R"(CREATE TABLE accounts(id INTEGER PRIMARY KEY, secret_hash BLOB NOT NULL UNIQUE,
         name TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL);
       CREATE TABLE reports(id INTEGER PRIMARY KEY, account INTEGER NOT NULL REFERENCES accounts(id),
         score INTEGER NOT NULL, recording BLOB NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '',
         reported_at INTEGER NOT NULL, verified_at INTEGER);
       CREATE INDEX reports_queue ON reports(status, id);
       CREATE INDEX reports_account ON reports(account, id);
       CREATE TABLE board(period INTEGER NOT NULL, account INTEGER NOT NULL REFERENCES accounts(id),
         neg_score INTEGER NOT NULL, achieved_at INTEGER NOT NULL, report INTEGER NOT NULL,
         PRIMARY KEY(period, account));
       CREATE INDEX board_rank ON board(period, neg_score, achieved_at, account);
       CREATE TABLE board_counts(period INTEGER NOT NULL, level INTEGER NOT NULL, bucket INTEGER NOT NULL,
         n INTEGER NOT NULL, PRIMARY KEY(period, level, bucket)) WITHOUT ROWID;
       PRAGMA user_version = 2;)",
    // PostgreSQL at migration 2
    R"(CREATE TABLE schema_migrations(version INT PRIMARY KEY, applied_at BIGINT NOT NULL);
       INSERT INTO schema_migrations VALUES (1, 0), (2, 0);
       CREATE TABLE accounts(id BIGSERIAL PRIMARY KEY, secret_hash BYTEA NOT NULL UNIQUE,
         name TEXT NOT NULL DEFAULT '', created_at BIGINT NOT NULL);
       CREATE TABLE reports(id BIGSERIAL PRIMARY KEY, account BIGINT NOT NULL REFERENCES accounts(id),
         score BIGINT NOT NULL, recording BYTEA NOT NULL, status TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '',
         reported_at BIGINT NOT NULL, taken_at BIGINT, verified_at BIGINT);
       CREATE INDEX reports_queue ON reports(status, id);
       CREATE INDEX reports_account ON reports(account, id);
       CREATE TABLE board(period BIGINT NOT NULL, account BIGINT NOT NULL REFERENCES accounts(id),
         neg_score BIGINT NOT NULL, achieved_at BIGINT NOT NULL, report BIGINT NOT NULL,
         name TEXT NOT NULL DEFAULT '', PRIMARY KEY(period, account));
       CREATE INDEX board_rank ON board(period, neg_score, achieved_at, account) INCLUDE(name);
       CREATE TABLE board_counts(period BIGINT NOT NULL, level INT NOT NULL, bucket BIGINT NOT NULL,
         n BIGINT NOT NULL, PRIMARY KEY(period, level, bucket) INCLUDE(n));)",
};

// Fills either old schema; `bytes` is the engine's name for its binary type, BLOB or BYTEA.
// Reports 1, 3 and 5 are account 1's copies of `run-a`, 4 is the same recording from account 2,
// and 2 is a refused `run-b`. The board row holds the score negated, -100, in period -1, which is
// read back below as all time.
std::string OldRows(const std::string& bytes) {
    // The text is put between quotes as it stands, so it must contain no quote or backslash.
    auto blob = [&](const char* text) { return std::string("CAST('") + text + "' AS " + bytes + ")"; };
    return "INSERT INTO accounts(id, secret_hash, name, created_at) VALUES (1, " + blob("one") + ", 'Ada', 0), (2, " +
           blob("two") + ", '', 0);" +
           "INSERT INTO reports(id, account, score, recording, status, reason, reported_at) VALUES "
           "(1, 1, 100, " +
           blob("run-a") + ", 'verified', '', 10), (2, 1, 40, " + blob("run-b") +
           ", 'refused', 'too short', 11), (3, 1, 100, " + blob("run-a") + ", 'verified', '', 12), (4, 2, 100, " +
           blob("run-a") + ", 'pending', '', 13), (5, 1, 100, " + blob("run-a") + ", 'pending', '', 14);" +
           "INSERT INTO board(period, account, neg_score, achieved_at, report) VALUES (-1, 1, -100, 10, 1);";
}

}  // namespace

TEST_P(BothStores, TheMigrationHashesTheReportsKeptBeforeAndKeepsEveryOne) {
    testsupport::TempFolder folder("slowmo-server-old");
    std::unique_ptr<Store> store;
    int version = 0;
    if (GetParam() == "sqlite") {
        std::string path = folder / "board.db";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        std::string sql = kOldSchema[0] + OldRows("BLOB");
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // Copied before it is freed, and the database is closed before the assertion, which leaves
        // the test at once on failure and would otherwise leak the handle; the store then opens
        // the file on its own.
        std::string why = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << why;
        auto sqlite = std::make_unique<SqliteStore>(path);
        version = sqlite->SchemaVersion();
        store = std::move(sqlite);
    } else {
        ASSERT_TRUE(servertest::Cluster().running()) << servertest::Cluster().error();
        std::string database = servertest::Cluster().NewDatabase("old");
        // Rows inserted with their own ids do not advance the PostgreSQL sequences, so these are
        // set by hand to the last ids used, 2 and 5. The next report then gets 6; left alone, the
        // sequence would start at 1 and run into a row that exists.
        std::string made = servertest::Cluster()
                               .Query(database,
                                      kOldSchema[1] + OldRows("BYTEA") +
                                          "SELECT setval('accounts_id_seq', 2); SELECT setval('reports_id_seq', 5);");
        auto postgres = std::make_unique<PostgresStore>(database);
        version = postgres->SchemaVersion();
        store = std::move(postgres);
        ASSERT_EQ(store->RecentReports(1, 10).size(), 4u) << made;
    }
    EXPECT_EQ(version, 3);
    // Number, account, score and status. Copies 3 and 5 stay as rows of their own, since the
    // migration merges nothing and changes no status.
    const std::tuple<int64_t, int64_t, int64_t, const char*> kept[] = {
        {1, 1, 100, "verified"}, {2, 1, 40, "refused"},  {3, 1, 100, "verified"},
        {4, 2, 100, "pending"},  {5, 1, 100, "pending"},
    };
    for (const auto& [id, account, score, status] : kept) {
        auto r = store->Report(id);
        ASSERT_TRUE(r) << "report " << id << " was lost";
        EXPECT_EQ(std::tie(r->account, r->score, r->status), std::tie(account, score, status)) << id;
    }
    EXPECT_EQ(store->Report(2)->reason, "too short");
    EXPECT_EQ(store->Top(Period::AllTime, 0, 10).at(0).score, 100);

    // Sent again, a recording is the oldest of its copies, and is not queued.
    const std::tuple<int64_t, const char*, int64_t> copies[] = {{1, "run-a", 1}, {1, "run-b", 2}, {2, "run-a", 4}};
    for (const auto& [account, recording, id] : copies) {
        AddedReport r = store->AddReport(account, 100, recording, 20);
        EXPECT_FALSE(r.added) << recording;
        EXPECT_EQ(r.report.id, id) << recording;
    }
    EXPECT_EQ(store->Report(2)->reason, "too short");
    // These are 4 and 5. Report 5 keeps its place in the queue though it is a copy of the verified
    // report 1.
    EXPECT_EQ(store->PendingCount(), 2) << "the two pending before, and no more";
    AddedReport fresh = store->AddReport(1, 200, "run-c", 21);
    EXPECT_TRUE(fresh.added);
    EXPECT_GT(fresh.report.id, 5);
}

TEST(SqliteStore, ReopeningKeepsEverythingAndRequeuesTakenJobs) {
    testsupport::TempFolder folder("slowmo-server-reopen");
    int64_t report = 0;
    {
        SqliteStore store(folder / "board.db");
        bool created = false;
        int64_t a = store.SignIn(HashSecret("s"), 0, created).id;
        report = store.AddReport(a, 10, "rec", 1).report.id;
        ASSERT_TRUE(store.TakeJob(2));
    }
    SqliteStore store(folder / "board.db");
    EXPECT_EQ(store.SchemaVersion(), 3);
    EXPECT_TRUE(store.FindAccount(HashSecret("s")));
    EXPECT_FALSE(store.FindAccount(HashSecret("t")));
    auto job = store.TakeJob(3);
    ASSERT_TRUE(job) << "a job taken when the server stopped is queued again";
    EXPECT_EQ(job->report, report);
}

// A full disk refuses the write with a reason (the API answers 503) and
// leaves every committed row as it was; once there is room again the same
// write goes through.
TEST(SqliteStore, AFullDiskRefusesTheWriteAndLosesNothing) {
    // Declared before the Board, so it is in place when the store opens its file and is still
    // there when the store closes it.
    testsupport::FailingDisk disk;
    Board b;
    int64_t a = b.Account(1);
    b.Verified(a, 400, 10);
    int64_t pending = b.store.AddReport(a, 900, "kept", 11).report.id;
    disk.full = true;
    try {
        b.store.AddReport(a, 500, "lost", 12);
        ADD_FAILURE() << "a write on a full disk went through";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("disk is full"), std::string::npos) << e.what();
    }
    EXPECT_THROW(b.store.SetName(a, "Ada"), StoreError);
    // Taking a job is a write too, as it marks the report as taken. When that cannot be stored the
    // call must throw and not hand the job out, or the same job could go out twice.
    EXPECT_THROW(b.store.TakeJob(13), StoreError);
    disk.full = false;
    EXPECT_EQ(b.store.Report(pending)->status, "pending");
    EXPECT_EQ(b.store.PendingCount(), 1) << "the refused report left no row";
    EXPECT_EQ(b.store.Top(Period::AllTime, 0, 10).at(0).score, 400);
    auto job = b.store.TakeJob(14);
    ASSERT_TRUE(job) << "the job a full disk kept from being taken is still there";
    EXPECT_EQ(job->report, pending);
    b.store.SetName(a, "Ada");
    EXPECT_EQ(b.store.Top(Period::AllTime, 0, 10).at(0).name, "Ada");
}

TEST(SqliteStore, AStoreThatCannotBeOpenedSaysSo) {
    EXPECT_THROW(SqliteStore("/nonexistent-folder/board.db"), StoreError);
}

}  // namespace server

namespace server {

// Two instances on one database: the schema is made once, and each job goes
// to one of them only, whichever asks first.
TEST(PostgresStore, TwoInstancesShareTheSchemaAndTheQueue) {
    ASSERT_TRUE(servertest::Cluster().running()) << servertest::Cluster().error();
    std::string database = servertest::Cluster().NewDatabase("shared");
    // Opened one after the other: the first makes the schema, and the second has to find it and go
    // on without making it again.
    PostgresStore first(database), second(database);
    EXPECT_EQ(first.SchemaVersion(), 3);
    EXPECT_EQ(second.SchemaVersion(), 3);
    bool created = false;
    int64_t a = first.SignIn(HashSecret("one"), 0, created).id;
    EXPECT_EQ(second.FindAccount(HashSecret("one"))->id, a);
    std::set<int64_t> reports;
    for (int i = 0; i < 20; ++i) reports.insert(first.AddReport(a, i, "r" + std::to_string(i), i).report.id);
    std::set<int64_t> taken;
    std::mutex mutex;
    std::vector<std::thread> workers;
    for (PostgresStore* store : {&first, &second, &first, &second})
        workers.emplace_back([&, store] {
            while (auto job = store->TakeJob(100)) {
                // Guards `taken`, and as it lasts to the end of the loop body, FinishJob runs one
                // at a time; the calls to TakeJob are made outside it and can overlap.
                std::lock_guard lock(mutex);
                EXPECT_TRUE(taken.insert(job->report).second) << "report " << job->report << " handed out twice";
                store->FinishJob(*job, true, "", 100);
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(taken, reports);
    EXPECT_EQ(second.Top(Period::AllTime, 0, 10).size(), 1u) << "one row per account";
    EXPECT_EQ(second.Top(Period::AllTime, 0, 10).at(0).score, 19) << "the best wins";
}

// More callers than connections: each waits its turn for one of the two,
// and no call needs a second connection while it holds one (signing in
// again finds the account on the same connection).
TEST(PostgresStore, ManyCallersShareAFewConnections) {
    ASSERT_TRUE(servertest::Cluster().running()) << servertest::Cluster().error();
    // Two connections for eight threads. If a call held one and asked for another, two such calls
    // could hold both and wait for each other without end.
    PostgresStore store(servertest::Cluster().NewDatabase("pooled"), 2);
    std::atomic<int> failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 8; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                try {
                    bool created = false;
                    int64_t a = store.SignIn(HashSecret("pool" + std::to_string(t)), 0, created).id;
                    // Each thread has its own secret, so the account is new in its first pass only
                    // and found again in the other 19; the board read must then lead to the same
                    // number.
                    if (created != (i == 0) ||
                        store.OwnBoardOf(HashSecret("pool" + std::to_string(t)), Period::AllTime, 0, 1, 1)
                                .account->id != a)
                        ++failures;
                } catch (const StoreError&) {
                    ++failures;
                }
            }
        });
    for (auto& c : callers) c.join();
    EXPECT_EQ(failures, 0);
}

// The database restarted under the store: calls meanwhile fail with a
// reason (the API's 503), then the store reconnects; nothing committed is
// lost and nothing is doubled.
TEST(PostgresStore, ARestartedDatabaseIsReconnected) {
    ASSERT_TRUE(servertest::Cluster().running()) << servertest::Cluster().error();
    PostgresStore store(servertest::Cluster().NewDatabase("restarted"));
    bool created = false;
    int64_t a = store.SignIn(HashSecret("r"), 0, created).id;
    int64_t report = store.AddReport(a, 5, "kept", 1).report.id;
    ASSERT_TRUE(servertest::Cluster().Restart());
    bool answered = false;
    // Calls may fail until a new connection is made, so up to 50 are tried and the first answer
    // ends the loop. A failure on the way is allowed only if its text names the database.
    for (int i = 0; i < 50 && !answered; ++i) {
        try {
            answered = store.Report(report).has_value();
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("database"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(store.Reachable());
    // The report added before the restart, once: neither lost nor queued twice.
    EXPECT_EQ(store.PendingCount(), 1);
}

}  // namespace server
