// Two server instances on one PostgreSQL database: one takes the reports and
// verifies, the other only verifies; the queue is shared between them and
// every report is judged once.
#include <gtest/gtest.h>

#include "server/PostgresCluster.h"
#include "server/RealRound.h"
#include "server/ServerProcess.h"
#include "support/TempFolder.h"

namespace servertest {

TEST(ServerOnPostgres, TwoInstancesShareTheVerification) {
    ASSERT_TRUE(Cluster().running()) << Cluster().error();
    const RealRound& round = TheRealRound();
    ASSERT_GT(round.score, 0);
    std::string database = Cluster().NewDatabase("instances");
    testsupport::TempFolder folder("slowmo-server-pg");
    ServerProcess api(folder / "api", {"--database", database, "--workers", "1", "--rate-reports", "1000"});
    ServerProcess verifier(folder / "verifier", {"--database", database, "--workers", "4", "--verify-only"});
    std::string secret = Secret(21);
    api.SignIn(secret);
    std::vector<int64_t> reports;
    // More than the API's one worker replays before the other instance's
    // next look at the queue (once a second when idle).
    for (int i = 0; i < 40; ++i) {
        Answer a = api.Report(secret, round.score - i, CopyOfRun(round.recording, i));
        ASSERT_EQ(a.status, 202) << a.body.dump();
        reports.push_back(a.body["report"].get<int64_t>());
    }
    for (int64_t id : reports) EXPECT_EQ(api.AwaitVerdict(secret, id)["status"], "verified") << id;
    size_t byApi = 0, byVerifier = 0;
    for (const auto& [log, count] : {std::pair{api.Log(), &byApi}, std::pair{verifier.Log(), &byVerifier}})
        for (size_t at = log.find("verify report="); at != std::string::npos; at = log.find("verify report=", at + 1))
            ++*count;
    EXPECT_EQ(byApi + byVerifier, reports.size()) << "each report judged once";
    EXPECT_GT(byVerifier, 0u) << "the verifier-only instance took its share";
    Answer me = api.Call("GET", "/api/v1/board/me", {}, secret);
    EXPECT_EQ(me.body["you"]["score"], round.score) << "one row, the best";
    EXPECT_EQ(verifier.Stop(SIGTERM), 0);
}

}  // namespace servertest
