// The server under pressure: rate limits, a kill while reports arrive, a
// termination request, and a bounded stream of mangled requests.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "server/RealRound.h"
#include "server/ServerProcess.h"
#include "support/TempFolder.h"

namespace servertest {

TEST(ServerLimits, TooManyRequestsGet429WithRetryAfter) {
    testsupport::TempFolder folder("slowmo-server-rate");
    ServerProcess server(folder.path() + "/data",
                         {"--rate-reports", "2", "--rate-address", "40", "--rate-sign-ins", "3", "--workers", "1"});
    std::string secret = Secret(1);
    server.SignIn(secret);
    std::string recording = "{\"format\":1,\"seed\":1}\n";
    EXPECT_EQ(server.Report(secret, 1, recording).status, 202);
    EXPECT_EQ(server.Report(secret, 1, recording).status, 202);
    Answer third = server.Report(secret, 1, recording);
    EXPECT_EQ(third.status, 429) << "per account";
    EXPECT_GE(std::stoi(third.retryAfter.empty() ? "0" : third.retryAfter), 1);

    // New accounts from one address: two more, then refused.
    EXPECT_EQ(server.Call("POST", "/api/v1/sign-in", json{{"secret", Secret(2)}}.dump()).status, 201);
    EXPECT_EQ(server.Call("POST", "/api/v1/sign-in", json{{"secret", Secret(3)}}.dump()).status, 201);
    EXPECT_EQ(server.Call("POST", "/api/v1/sign-in", json{{"secret", Secret(4)}}.dump()).status, 429);
    // An account already made still signs in.
    EXPECT_EQ(server.Call("POST", "/api/v1/sign-in", json{{"secret", secret}}.dump()).status, 200);

    // Every request from one address: the allowance runs out.
    int refused = 0;
    Answer last;
    for (int i = 0; i < 60 && refused == 0; ++i) {
        last = server.Call("GET", "/api/v1/board");
        if (last.status == 429) ++refused;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(last.retryAfter.empty());
}

// Reports keep coming while the server is killed outright; after a restart
// each report that was answered 202 is there, and the verifier finishes it.
TEST(ServerCrash, EveryAcknowledgedReportSurvivesAKill) {
    const RealRound& round = TheRealRound();
    ASSERT_GT(round.score, 0);
    testsupport::TempFolder folder("slowmo-server-kill");
    std::string data = folder.path() + "/data";
    std::string secret = Secret(7);
    std::vector<int64_t> acknowledged;
    {
        ServerProcess server(data, {"--rate-reports", "100000", "--rate-address", "100000", "--workers", "1"});
        server.SignIn(secret);
        std::atomic<bool> done{false};
        std::atomic<int> copies{0};  // each report a recording of its own, so each is a row of its own
        std::vector<std::vector<int64_t>> byThread(4);
        std::vector<std::thread> senders;
        for (auto& ids : byThread)
            senders.emplace_back([&, &ids = ids] {
                while (!done) {
                    Answer a = server.Report(secret, round.score, CopyOfRun(round.recording, copies++));
                    if (a.status == 202) ids.push_back(a.body["report"].get<int64_t>());
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        server.Stop(SIGKILL);
        done = true;
        for (auto& t : senders) t.join();
        for (auto& ids : byThread) acknowledged.insert(acknowledged.end(), ids.begin(), ids.end());
    }
    ASSERT_GT(acknowledged.size(), 5u);
    // It reads every report back: as many requests as a fast machine acknowledged.
    ServerProcess again(data, {"--workers", "4", "--rate-address", "100000"});
    for (int64_t id : acknowledged) {
        json state = again.Call("GET", "/api/v1/reports/" + std::to_string(id), {}, secret).body;
        EXPECT_EQ(state.value("report", int64_t(0)), id) << state.dump();
    }
    // The ones left pending or half-verified at the kill are verified now.
    json last = again.AwaitVerdict(secret, acknowledged.back());
    EXPECT_EQ(last["status"], "verified") << last.dump();
    Answer me = again.Call("GET", "/api/v1/board/me", {}, secret);
    EXPECT_EQ(me.body["entries"].size(), 1u) << "one board row per account, however many reports";
}

TEST(ServerCrash, TerminationFinishesCleanly) {
    testsupport::TempFolder folder("slowmo-server-term");
    ServerProcess server(folder.path() + "/data", {"--workers", "1"});
    std::string secret = Secret(8);
    server.SignIn(secret);
    Answer report = server.Report(secret, 5, "{\"format\":1,\"seed\":1}\n");
    ASSERT_EQ(report.status, 202);
    EXPECT_EQ(server.Stop(SIGTERM), 0);
    EXPECT_NE(server.Log().find("stopped"), std::string::npos);
    ServerProcess again(folder.path() + "/data", {"--workers", "1"});
    EXPECT_EQ(again.Call("GET", "/api/v1/reports/" + std::to_string(report.body["report"].get<int64_t>()), {}, secret)
                  .status,
              200);
}

// A bounded fuzz loop over the API: mangled bodies, paths and recordings.
// Whatever comes, the server answers in JSON below 500 and stays up.
TEST(ServerFuzz, MangledRequestsNeverBringItDown) {
    const RealRound& round = TheRealRound();
    testsupport::TempFolder folder("slowmo-server-fuzz");
    ServerProcess server(folder.path() + "/data",
                         {"--rate-reports", "100000", "--rate-address", "100000", "--rate-sign-ins", "100000",
                          "--workers", "2", "--verify-frames", "20000"});
    std::string secret = Secret(9);
    server.SignIn(secret);
    std::mt19937 random(20270102);
    const std::string seeds[] = {
        json{{"secret", secret}}.dump(),
        json{{"name", "Fuzzy"}}.dump(),
        json{{"score", 100}, {"recording", round.recording.substr(0, 4000)}}.dump(),
        R"({"score":1,"recording":"{\"format\":1,\"seed\":3,\"store\":{\"Coin\":5}}\n{\"repeat\":30}\n"})",
    };
    const char* paths[][2] = {{"POST", "/api/v1/sign-in"}, {"PUT", "/api/v1/name"},     {"POST", "/api/v1/scores"},
                              {"GET", "/api/v1/board"},    {"GET", "/api/v1/board/me"}, {"GET", "/api/v1/reports/1"}};
    const char noise[] = "{}[]\":,\\0123456789eE+-.nultrfas \x00\xff\n\t";
    for (int i = 0; i < 300; ++i) {
        std::string body = seeds[random() % std::size(seeds)];
        int edits = 1 + int(random() % 8);
        for (int e = 0; e < edits && !body.empty(); ++e) {
            size_t at = random() % body.size();
            switch (random() % 4) {
                case 0: body[at] = noise[random() % (sizeof noise - 1)]; break;
                case 1: body.erase(at, 1 + random() % 8); break;
                case 2: body.insert(at, 1 + random() % 16, noise[random() % (sizeof noise - 1)]); break;
                case 3: body.insert(at, body.substr(0, std::min<size_t>(body.size(), 64))); break;
            }
        }
        const auto& [method, path] = paths[random() % std::size(paths)];
        std::string query = random() % 3 ? "" : "?period=" + body.substr(0, 8) + "&top=" + std::to_string(random());
        Answer a = server.Call(method, std::string(path) + (method[0] == 'G' ? query : ""), body, secret);
        ASSERT_GT(a.status, 0) << "no answer to " << method << " " << path << " " << body;
        EXPECT_LT(a.status, 500) << method << " " << path << " " << body;
        EXPECT_TRUE(a.body.is_object()) << method << " " << path;
    }
    EXPECT_TRUE(server.Alive());
    EXPECT_EQ(server.Call("GET", "/api/v1/health").status, 200);
    // The reports it took are all judged, none stuck.
    for (int i = 0; i < 500 && server.Call("GET", "/api/v1/metrics").body["queue"]["pending"] != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server.Call("GET", "/api/v1/metrics").body["queue"]["pending"], 0);
}

}  // namespace servertest
