// The store gone from under the running server: its disk full, or its
// PostgreSQL restarted while reports and reads keep coming. Meanwhile the
// server answers 503 with a reason, quickly; afterwards it carries on by
// itself, and every report it acknowledged is there once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "server/PostgresCluster.h"
#include "server/RealRound.h"
#include "server/ServerProcess.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace servertest {

namespace {

const std::vector<std::string> kNoLimits = {"--rate-reports", "1000000",         "--rate-address",
                                            "1000000",        "--rate-sign-ins", "1000000"};

std::vector<std::string> Flags(std::vector<std::string> extra) {
    extra.insert(extra.end(), kNoLimits.begin(), kNoLimits.end());
    return extra;
}

// Waits until the queue is empty; false if it never empties.
bool QueueDrains(const ServerProcess& server) {
    for (int i = 0; i < 1500; ++i) {
        Answer m = server.Call("GET", "/api/v1/metrics");
        if (m.status == 200 && m.body["queue"]["pending"] == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

// SQLite on a disk that fills: reports get 503 with the reason, the reports
// acknowledged before stay, and once there is room again reports go through
// and are verified, the ones taken while the disk was full included.
TEST(ServerOutage, AFullDiskRefusesReportsWith503AndLosesNothing) {
    const RealRound& round = TheRealRound();
    ASSERT_GT(round.score, 100);
    testsupport::TempFolder folder("slowmo-server-full");
    std::string data = folder / "disk";
    std::filesystem::create_directories(data);
    testsupport::SmallDisk disk(data, 16 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();

    std::string secret = Secret(31);
    std::vector<std::pair<int64_t, int64_t>> acknowledged;  // report, score
    {
        // The log goes beside the disk, not on it.
        ServerProcess server(data, Flags({"--workers", "1", "--verify-file", "1"}));
        ASSERT_GT(server.SignIn(secret), 0);
        Answer first = server.Report(secret, round.score, round.recording);
        ASSERT_EQ(first.status, 202) << first.body.dump();
        acknowledged.emplace_back(first.body["report"].get<int64_t>(), round.score);
        EXPECT_EQ(server.AwaitVerdict(secret, acknowledged.back().first)["status"], "verified");

        disk.Fill();
        // The store may still have room in pages it holds already; it runs
        // out within a few reports of a recording's size.
        Answer refused;
        for (int i = 1; i < 200 && refused.status == 0; ++i) {
            Answer a = server.Report(secret, round.score - i, CopyOfRun(round.recording, i));
            if (a.status == 202)
                acknowledged.emplace_back(a.body["report"].get<int64_t>(), round.score - i);
            else
                refused = a;
        }
        ASSERT_EQ(refused.status, 503) << refused.body.dump();
        EXPECT_NE(refused.body.value("error", "").find("disk is full"), std::string::npos) << refused.body.dump();
        EXPECT_EQ(server.Call("PUT", "/api/v1/name", json{{"name", "Full"}}.dump(), secret).status, 503);
        EXPECT_EQ(server.Call("GET", "/api/v1/board/me", {}, secret).status, 200) << "reads go on";

        std::filesystem::remove(data + "/filler");
        Answer after = server.Report(secret, round.score - 500, CopyOfRun(round.recording, 500));
        ASSERT_EQ(after.status, 202) << "room again: " << after.body.dump();
        acknowledged.emplace_back(after.body["report"].get<int64_t>(), round.score - 500);
        EXPECT_TRUE(QueueDrains(server)) << "no report left stuck by the full disk";
        EXPECT_EQ(server.Stop(SIGTERM), 0);
    }
    ServerProcess again(data, Flags({"--workers", "1"}));
    for (const auto& [id, score] : acknowledged) {
        json state = again.Call("GET", "/api/v1/reports/" + std::to_string(id), {}, secret).body;
        EXPECT_EQ(state.value("score", int64_t(-1)), score) << id;
        EXPECT_EQ(state.value("status", ""), "verified") << state.dump();
    }
    EXPECT_EQ(again.Call("GET", "/api/v1/board/me", {}, secret).body["you"]["score"], round.score);
}

// PostgreSQL stopped for a second and started again while four players
// report and read: every answer is a success or a 503 with a reason (never
// a 500, never slow), the server reconnects by itself, each report it
// acknowledged is stored once, and the board agrees with the reports.
TEST(ServerOutage, PostgresRestartedUnderLoad) {
    ASSERT_TRUE(Cluster().running()) << Cluster().error();
    const RealRound& round = TheRealRound();
    ASSERT_GT(round.score, 2000);
    std::string database = Cluster().NewDatabase("outage");
    testsupport::TempFolder folder("slowmo-server-outage");
    ServerProcess server(folder / "data", Flags({"--database", database, "--workers", "4"}));
    constexpr int kPlayers = 4;
    for (int p = 0; p < kPlayers; ++p) ASSERT_GT(server.SignIn(Secret(40 + p)), 0);

    std::atomic<bool> done{false};
    std::atomic<int64_t> nextScore{round.score};  // each report its own score
    std::mutex mutex;
    std::map<int64_t, std::pair<int64_t, int>> acknowledged;  // report to score and player
    std::map<int, int> statuses;
    double slowestMs = 0;
    std::vector<std::thread> players;
    for (int p = 0; p < kPlayers; ++p)
        players.emplace_back([&, p] {
            std::string secret = Secret(40 + p);
            while (!done) {
                int64_t score = nextScore--;
                for (int call = 0; call < 3; ++call) {
                    auto start = std::chrono::steady_clock::now();
                    Answer a = call == 0
                                   ? server.Report(secret, score, CopyOfRun(round.recording, int(round.score - score)))
                               : call == 1 ? server.Call("GET", "/api/v1/board/me?around=2", {}, secret)
                                           : server.Call("GET", "/api/v1/board?top=5");
                    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                    .count();
                    std::lock_guard lock(mutex);
                    slowestMs = std::max(slowestMs, ms);
                    ++statuses[a.status];
                    if (a.status == 503) {
                        EXPECT_FALSE(a.body.value("error", "").empty());
                    }
                    if (call == 0 && a.status == 202) acknowledged[a.body["report"].get<int64_t>()] = {score, p};
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(Cluster().Stop());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(Cluster().Start());
    bool healthy = false;
    for (int i = 0; i < 150 && !healthy; ++i) {
        healthy = server.Call("GET", "/api/v1/health").status == 200;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    done = true;
    for (auto& t : players) t.join();
    ASSERT_TRUE(healthy) << "the server never reconnected";

    for (const auto& [status, count] : statuses)
        EXPECT_TRUE(status == 200 || status == 202 || status == 503) << count << " answers of " << status;
    EXPECT_GT(statuses[503], 0) << "the outage was seen";
    EXPECT_GT(statuses[202], 10);
    EXPECT_LT(slowestMs, 6000) << "an answer took too long while the database was down";

    // Reports made after the outage go through, and every one is judged.
    int64_t laterScore = nextScore--;
    Answer later = server.Report(Secret(40), laterScore, CopyOfRun(round.recording, int(round.score - laterScore)));
    ASSERT_EQ(later.status, 202) << later.body.dump();
    acknowledged[later.body["report"].get<int64_t>()] = {later.body["score"].get<int64_t>(), 0};
    ASSERT_TRUE(QueueDrains(server));
    for (const auto& [id, scoreAndPlayer] : acknowledged) {
        json state = server.Call("GET", "/api/v1/reports/" + std::to_string(id), {}, Secret(40 + scoreAndPlayer.second))
                         .body;
        EXPECT_EQ(state.value("score", int64_t(-1)), scoreAndPlayer.first) << state.dump();
        EXPECT_EQ(state.value("status", ""), "verified") << state.dump();
    }
    // What the database holds: each acknowledged report once, with its score;
    // no score twice (a report stored twice would be); one board row per
    // player with its best verified score; the rank counts agree with the rows.
    std::string ids;
    for (const auto& entry : acknowledged) ids += (ids.empty() ? "" : ",") + std::to_string(entry.first);
    EXPECT_EQ(Cluster().Query(database, "SELECT count(*) FROM reports WHERE id IN (" + ids + ")"),
              std::to_string(acknowledged.size()) + "\n");
    EXPECT_EQ(Cluster().Query(database, "SELECT count(*) - count(DISTINCT score) FROM reports"), "0\n");
    EXPECT_EQ(Cluster().Query(database, "SELECT count(*) FROM board WHERE period = -1"),
              std::to_string(kPlayers) + "\n");
    EXPECT_EQ(Cluster().Query(database,
                              "SELECT count(*) FROM board b WHERE -b.neg_score <> (SELECT max(r.score) FROM reports r "
                              "WHERE r.account = b.account AND r.status = 'verified')"),
              "0\n");
    EXPECT_EQ(Cluster().Query(database,
                              "SELECT count(*) FROM (SELECT period, count(*) AS n FROM board GROUP BY period) b "
                              "JOIN (SELECT period, level, sum(n) AS n FROM board_counts GROUP BY period, level) c "
                              "ON c.period = b.period WHERE c.n <> b.n"),
              "0\n");
    for (int p = 0; p < kPlayers; ++p) {
        Answer me = server.Call("GET", "/api/v1/board/me?around=0", {}, Secret(40 + p));
        ASSERT_EQ(me.status, 200);
        EXPECT_GE(me.body["you"]["rank"].get<int64_t>(), 1);
        EXPECT_LE(me.body["you"]["rank"].get<int64_t>(), kPlayers);
    }
}

}  // namespace servertest
