// The SQLite store: the board keeps each account's best, ranks in order with
// ties to the earlier score, and the queue hands each job out once.
#include <gtest/gtest.h>

#include "server/Week.h"
#include "server/sqlite/SqliteStore.h"
#include "support/TempFolder.h"

namespace server {

namespace {

// A store on a new file for each test. The folder is declared first because the store opens its
// file in it, and is destroyed after the store has closed.
struct Board {
    testsupport::TempFolder folder{"slowmo-server-store"};
    SqliteStore store{folder / "board.db"};

    // The secret depends on `n` alone, so the same number signs in to the same account again.
    int64_t Account(int n) {
        bool created = false;
        SecretHash hash = HashSecret("secret" + std::to_string(n));
        return store.SignIn(hash, 0, created).id;
    }
    // A report by `account` verified at once.
    void Verified(int64_t account, int64_t score, int64_t at) {
        store.AddReport(account, score, "{}", at);
        // Takes whatever report is next in the queue, so the queue must be empty before this
        // helper is called; otherwise an earlier report would be verified in place of the new one.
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

}  // namespace

TEST(SqliteStore, EachAccountKeepsItsBestAndTiesGoToTheEarlier) {
    Board b;
    int64_t a = b.Account(1), c = b.Account(2), d = b.Account(3);
    const int64_t monday = 1798416000;  // 2026-12-28 00:00 UTC
    b.Verified(a, 500, monday);
    // If this lower score moved the time of a's best to +10, c's 500 at +5 would rank ahead of it.
    b.Verified(a, 300, monday + 10);         // lower: the 500 stays
    b.Verified(c, 500, monday + 5);          // a tie, later than a's
    b.Verified(d, 900, monday + 7 * 86400);  // next week
    auto top = b.store.Top(Period::AllTime, 0, 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].account, d);
    EXPECT_EQ(top[1].account, a);
    EXPECT_EQ(top[2].account, c);
    // A tie does not share a rank: the two 500s are 2 and 3.
    EXPECT_EQ(RanksAndScores(top), (std::vector<std::pair<int64_t, int64_t>>{{1, 900}, {2, 500}, {3, 500}}));
    EXPECT_EQ(b.store.Top(Period::Week, WeekOf(monday), 10).size(), 2u) << "the week before holds a and c";
    EXPECT_EQ(b.store.Top(Period::Week, WeekOf(monday + 7 * 86400), 10).size(), 1u);
}

TEST(SqliteStore, AroundGivesTheRanksOnEachSide) {
    Board b;
    std::vector<int64_t> accounts;
    for (int i = 0; i < 9; ++i) {
        accounts.push_back(b.Account(i));
        // Scores run from 1000 down to 200, so the account at index i has rank i + 1; index 4 is
        // rank 5 with 600, and two on each side are ranks 3 to 7.
        b.Verified(accounts.back(), 1000 - 100 * i, 100 + i);
    }
    auto around = b.store.Around(Period::AllTime, 0, accounts[4], 2);
    EXPECT_EQ(RanksAndScores(around),
              (std::vector<std::pair<int64_t, int64_t>>{{3, 800}, {4, 700}, {5, 600}, {6, 500}, {7, 400}}));
    EXPECT_EQ(RanksAndScores(b.store.Around(Period::AllTime, 0, accounts[0], 2)),
              (std::vector<std::pair<int64_t, int64_t>>{{1, 1000}, {2, 900}, {3, 800}}))
        << "the top has no one above";
    EXPECT_TRUE(b.store.Around(Period::AllTime, 0, b.Account(99), 2).empty()) << "no verified score";
}

TEST(SqliteStore, TheQueueHandsOutEachJobOnceAndARefusalStaysOffTheBoard) {
    Board b;
    int64_t a = b.Account(1);
    int64_t first = b.store.AddReport(a, 10, "one", 1);
    int64_t second = b.store.AddReport(a, 20, "two", 2);
    EXPECT_EQ(b.store.PendingCount(), 2);
    // Initialised from left to right, so `job1` is the older report.
    auto job1 = b.store.TakeJob(3), job2 = b.store.TakeJob(3);
    ASSERT_TRUE(job1 && job2);
    EXPECT_EQ(job1->report, first);
    EXPECT_EQ(job2->recording, "two");
    EXPECT_FALSE(b.store.TakeJob(3));
    b.store.ReturnJob(second);
    // `job1` is still held, so the returned report is the one job there is to hand out.
    auto again = b.store.TakeJob(4);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->report, second);
    b.store.FinishJob(*job1, false, "made up", 5);
    EXPECT_EQ(b.store.Report(first)->status, "refused");
    EXPECT_EQ(b.store.Report(first)->reason, "made up");
    EXPECT_TRUE(b.store.Top(Period::AllTime, 0, 10).empty());
}

TEST(SqliteStore, ReopeningKeepsEverythingAndRequeuesTakenJobs) {
    testsupport::TempFolder folder("slowmo-server-reopen");
    int64_t report = 0;
    {
        SqliteStore store(folder / "board.db");
        bool created = false;
        int64_t a = store.SignIn(HashSecret("s"), 0, created).id;
        report = store.AddReport(a, 10, "rec", 1);
        // Taken and not finished before the store closes at the end of this block, as when a
        // server stops in the middle of a replay.
        ASSERT_TRUE(store.TakeJob(2));
    }
    SqliteStore store(folder / "board.db");
    EXPECT_EQ(store.SchemaVersion(), 1);
    EXPECT_TRUE(store.FindAccount(HashSecret("s")));
    EXPECT_FALSE(store.FindAccount(HashSecret("t")));
    auto job = store.TakeJob(3);
    ASSERT_TRUE(job) << "a job taken when the server stopped is queued again";
    EXPECT_EQ(job->report, report);
}

TEST(SqliteStore, AStoreThatCannotBeOpenedSaysSo) {
    // SQLite creates a missing file but not a missing folder, so opening fails in the constructor.
    EXPECT_THROW(SqliteStore("/nonexistent-folder/board.db"), StoreError);
}

}  // namespace server
