// The desktop's client of the leaderboard server against the real server on
// 127.0.0.1: a real autopilot round reported off the main thread becomes
// verified and ranked, and one that is not ranked says why; addresses that
// would carry the secret in clear are refused before anything is sent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "server/RealRound.h"
#include "server/ServerProcess.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"
#include "targets/desktop/CurlTransport.h"
#include "targets/desktop/GameServerClient.h"
#include "targets/online/HighScoreReport.h"

using targets::GameServerAnswer;
using targets::GameServerClient;

namespace {

using Stage = sdk::GameServices::BestReport::Stage;

// Polls the report once a frame would, until it is done or `seconds` pass;
// the stages it went through, each once.
std::vector<Stage> Follow(targets::HighScoreReport& report, double seconds = 20) {
    std::vector<Stage> stages = {report.state().stage};
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto done = [&] { return stages.back() != Stage::Sending && stages.back() != Stage::Pending; };
    while (!done() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        report.Poll();
        if (report.state().stage != stages.back()) stages.push_back(report.state().stage);
    }
    return stages;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::shared_ptr<targets::CurlTransport> Transport(const std::string& address) {
    return std::make_shared<targets::CurlTransport>(GameServerClient(address, GameServerClient::NewSecret()));
}

}  // namespace

TEST(GameServerClient, ARealRoundReportedInTheBackgroundIsVerifiedAndRanked) {
    const servertest::RealRound& round = servertest::TheRealRound();
    ASSERT_GT(round.score, 0);
    testsupport::TempFolder folder("slowmo-client");
    servertest::ServerProcess server(folder / "data", {"--workers", "1"});
    std::string address = "http://127.0.0.1:" + std::to_string(server.port());

    targets::HighScoreReport report(Transport(address), round.score, round.recording);
    EXPECT_EQ(Follow(report), (std::vector<Stage>{Stage::Sending, Stage::Pending, Stage::Ranked}));
    EXPECT_EQ(report.state().rank, 1);
    EXPECT_EQ(report.state().score, round.score);
    EXPECT_GT(report.id(), 0);
    EXPECT_EQ(report.reason(), "");

    // The server's own view of the same report.
    servertest::Answer state = server.Call("GET", "/api/v1/board?period=all");
    ASSERT_EQ(state.status, 200);
    EXPECT_EQ(state.body["entries"][0]["score"], round.score);
}

// What the results screen is told when the replay does not prove the score,
// when the server will not take the report and when there is no server.
TEST(GameServerClient, AReportThatIsNotRankedSaysWhy) {
    const servertest::RealRound& round = servertest::TheRealRound();
    ASSERT_GT(round.score, 0);
    testsupport::TempFolder folder("slowmo-client-refused");
    servertest::ServerProcess server(folder / "data", {"--workers", "1", "--max-recording", "200000"});
    std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    struct Case {
        const char* what;
        std::string address;
        int64_t score;
        std::string recording;
        std::vector<Stage> stages;
        const char* reason;  // a part of it
    };
    const Case cases[] = {
        {"a score the round never reaches",
         address,
         round.score + 1000,
         round.recording,
         {Stage::Sending, Stage::Pending, Stage::Refused},
         "reaches the score"},
        {"a recording larger than the server takes",
         address,
         round.score,
         round.recording + std::string(200000, '\n'),
         {Stage::Sending, Stage::Refused},
         "larger than"},
        {"no server",
         "http://127.0.0.1:9",
         round.score,
         round.recording,
         {Stage::Sending, Stage::Failed},
         "cannot be reached"},
    };
    for (const Case& c : cases) {
        targets::HighScoreReport report(Transport(c.address), c.score, c.recording);
        EXPECT_EQ(Follow(report), c.stages) << c.what;
        EXPECT_NE(report.reason().find(c.reason), std::string::npos) << c.what << ": " << report.reason();
        EXPECT_EQ(report.state().rank, 0) << c.what;
    }
}

TEST(GameServerClient, TheSecretTravelsOnlyOverTlsOrOnThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"https://board.example.org", true},
        {"http://127.0.0.1:8780", true},
        {"http://localhost:8780", true},
        {"http://board.example.org", false},
        {"http://127.0.0.1.evil.org", false},
        {"ftp://board.example.org", false},
        {"", false},
    };
    for (const auto& [address, allowed] : cases) {
        GameServerClient client(address, GameServerClient::NewSecret());
        EXPECT_EQ(client.AddressProblem().empty(), allowed) << address;
        if (!allowed) {
            EXPECT_FALSE(client.SignIn().ok()) << address;
        }
    }
    std::set<std::string> secrets;
    for (int i = 0; i < 20; ++i) {
        std::string s = GameServerClient::NewSecret();
        EXPECT_EQ(s.size(), 32u);
        EXPECT_EQ(s.find_first_not_of("0123456789abcdef"), std::string::npos) << s;
        secrets.insert(s);
    }
    EXPECT_EQ(secrets.size(), 20u);
}

TEST(GameServerClient, AServerThatIsNotThereIsAnErrorNotAHang) {
    GameServerClient client("http://127.0.0.1:9", GameServerClient::NewSecret());
    GameServerAnswer answer = client.SignIn();
    EXPECT_FALSE(answer.ok());
    EXPECT_EQ(answer.status, 0);
    EXPECT_NE(answer.error.find("cannot be reached"), std::string::npos) << answer.error;
}

// The game itself: with SLOWMO_GAME_SERVER set, its start-up reports the
// player's high score with the best run's recording, which the server
// verifies and ranks; without it nothing is sent and no secret is made.
TEST(GameServerClient, TheGameReportsItsBestRunAtStartUp) {
    testsupport::TempFolder folder("slowmo-client-game");
    servertest::ServerProcess server(folder / "server", {"--workers", "1"});
    std::string data = folder / "data";
    auto run = [&](const std::string& env, const std::string& args) {
        return testsupport::RunCommand("env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                                       folder.path() + "/xdg' " + env + " '" SLOWMO_BINARY "' --headless --data-dir '" +
                                       data + "' " + args);
    };
    auto first = run("", "--seed 5");  // a round to its results: a high score and its best run
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output.find("Game server"), std::string::npos) << "no server, nothing sent";
    EXPECT_FALSE(std::filesystem::exists(data + "/game-server.secret"));
    long long best = -1;
    int arena = 0;
    if (auto at = first.output.find("Round: arena "); at != std::string::npos)
        std::sscanf(first.output.c_str() + at, "Round: arena %d, score %lld,", &arena, &best);
    ASSERT_GT(best, 0) << first.output;

    auto second = run("SLOWMO_GAME_SERVER=http://127.0.0.1:" + std::to_string(server.port()), "--frames 30");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("Game server: the high score 10500 was reported"), std::string::npos) << second.output;
    ASSERT_TRUE(std::filesystem::exists(data + "/game-server.secret"));
    EXPECT_EQ(std::filesystem::status(data + "/game-server.secret").permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    std::ifstream in(data + "/game-server.secret");
    std::string secret;
    std::getline(in, secret);
    EXPECT_EQ(server.Log().find(secret), std::string::npos) << "the secret is never logged";

    GameServerClient client("http://127.0.0.1:" + std::to_string(server.port()), secret);
    std::string status;
    for (int i = 0; i < 500 && status != "verified" && status != "refused"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        GameServerAnswer rank = client.MyRank();
        if (rank.ok() && rank.body["reports"].is_array() && !rank.body["reports"].empty())
            status = rank.body["reports"][0]["status"].get<std::string>();
    }
    EXPECT_EQ(status, "verified");
    EXPECT_EQ(client.MyRank().body["you"]["score"], best);

    // The next start sends the same run again: the same report, not replayed again.
    auto third = run("SLOWMO_GAME_SERVER=http://127.0.0.1:" + std::to_string(server.port()), "--frames 30");
    ASSERT_EQ(third.exitCode, 0) << third.output;
    GameServerAnswer after = client.MyRank();
    ASSERT_TRUE(after.ok()) << after.error;
    EXPECT_EQ(after.body["reports"].size(), 1u) << after.body.dump();
    EXPECT_EQ(Count(server.Log(), "verify report="), 1u);
}

// A run reported again, as every start does, is answered with the report the
// server has; one judged already is followed no further: no asking after it,
// no second replay, the same rank or the same reason at once.
TEST(GameServerClient, ARunSentAgainIsAnsweredWithItsJudgedReport) {
    const servertest::RealRound& round = servertest::TheRealRound();
    ASSERT_GT(round.score, 0);
    testsupport::TempFolder folder("slowmo-client-again");
    servertest::ServerProcess server(folder / "data", {"--workers", "1"});
    std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    std::string secret = GameServerClient::NewSecret();
    auto transport = [&] { return std::make_shared<targets::CurlTransport>(GameServerClient(address, secret)); };
    struct Case {
        const char* what;
        int64_t score;
        std::string recording;
        std::vector<Stage> first, again;
    };
    const Case cases[] = {
        {"a verified run",
         round.score,
         round.recording,
         {Stage::Sending, Stage::Pending, Stage::Ranked},
         {Stage::Sending, Stage::Pending, Stage::Ranked}},
        {"a refused run",
         round.score + 1000,
         round.recording + "\n",
         {Stage::Sending, Stage::Pending, Stage::Refused},
         {Stage::Sending, Stage::Refused}},
    };
    for (const Case& c : cases) {
        targets::HighScoreReport first(transport(), c.score, c.recording);
        EXPECT_EQ(Follow(first), c.first) << c.what;
        std::string asks = "path=/api/v1/reports/" + std::to_string(first.id()) + " ";
        size_t asked = Count(server.Log(), asks);
        targets::HighScoreReport again(transport(), c.score, c.recording);
        EXPECT_EQ(Follow(again), c.again) << c.what;
        EXPECT_EQ(again.id(), first.id()) << c.what;
        EXPECT_EQ(again.state().rank, first.state().rank) << c.what;
        EXPECT_EQ(again.reason(), first.reason()) << c.what;
        EXPECT_EQ(Count(server.Log(), asks), asked) << c.what << ": asked after a judged report";
        EXPECT_EQ(Count(server.Log(), "verify report=" + std::to_string(first.id()) + " "), 1u) << c.what;
    }
}
