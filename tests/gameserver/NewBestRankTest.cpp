// A new best on the results screen with the real server on 127.0.0.1: the
// line under the high score follows its report until the server has replayed
// the run and ranked it, and the game itself reports a new best as soon as
// its round ends. Without a server the line is as it always was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <thread>
#include <vector>

#include "game/services/NewBestRank.h"
#include "player/PlayerScene.h"
#include "server/RealRound.h"
#include "server/ServerProcess.h"
#include "server/api/SecretHash.h"
#include "server/sqlite/SqliteStore.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"
#include "targets/desktop/CurlTransport.h"
#include "targets/online/OnlineGameServices.h"

namespace {

using Report = sdk::GameServices::BestReport;
using Stage = Report::Stage;

// Verified scores of other players, above and below `score`.
void FillBoard(const std::string& file, int64_t score) {
    server::SqliteStore store(file);
    int64_t now = std::time(nullptr);
    const int64_t others[] = {score + 500, score + 100, score - 100};
    for (int n = 0; n < 3; ++n) {
        char secret[33];
        std::snprintf(secret, sizeof secret, "%032x", n + 1);
        bool created = false;
        int64_t account = store.SignIn(server::HashSecret(secret), now, created).id;
        store.AddReport(account, others[n], "{}", now);
        auto job = store.TakeJob(now);
        ASSERT_TRUE(job);
        store.FinishJob(*job, true, "", now);
    }
}

// The lines the results screen shows, each once in their order, from a
// round that ended with `score` as a new best until one holds `want`.
std::vector<std::string> ResultsLines(playertest::PlayerScene& s, int32_t score, const std::string& want) {
    s.controller->score = score;
    s.controller->Death();
    std::vector<std::string> seen;
    for (int i = 0; i < 2000 && (seen.empty() || seen.back().find(want) == std::string::npos); ++i) {
        s.Frame();
        if (seen.empty() || seen.back() != s.newHighscoreText->text()) seen.push_back(s.newHighscoreText->text());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return seen;
}

}  // namespace

TEST(NewBestRank, TheResultsScreenShowsTheRankTheServerGaveTheNewBest) {
    const servertest::RealRound& round = servertest::TheRealRound();
    ASSERT_GT(round.score, 100);
    testsupport::TempFolder folder("slowmo-new-best");
    std::filesystem::create_directories(folder / "server");
    FillBoard(folder / "server/board.db", round.score);
    if (HasFatalFailure()) return;
    servertest::ServerProcess server(folder / "server", {"--workers", "1"});
    std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    std::string recording = folder / "best-run.jsonl";
    std::ofstream(recording, std::ios::binary) << round.recording;

    std::string secret = targets::GameServerClient::NewSecret();
    targets::OnlineGameServices::Server online{std::make_shared<targets::CurlTransport>(
                                                   targets::GameServerClient(address, secret)),
                                               [secret](std::string&) { return secret; }};
    auto services = std::make_unique<targets::OnlineGameServices>(sdk::GameServices::Settings{folder / "local", "ada",
                                                                                              "best"},
                                                                  std::move(online));
    auto* live = services.get();
    sdk::GameServices::Install(std::move(services));

    playertest::PlayerScene s;
    sdk::DispatchGameServicesEachFrame(s.engine);
    s.Frames(2);
    ASSERT_TRUE(live->ReportsOnline());
    // As the recorder does at the end of the round's last frame.
    live->ReportBestRun(round.score, recording);
    std::vector<std::string> lines = ResultsLines(s, int32_t(round.score), "GLOBAL RANK");
    const std::vector<std::string> expected = {"NEW HIGHSCORE! SENDING", "NEW HIGHSCORE! RANK PENDING",
                                               "NEW HIGHSCORE! GLOBAL RANK 3"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(live->bestReport().stage, Stage::Ranked);
    EXPECT_EQ(s.highscoreText->text(), "HIGHSCORE : " + std::to_string(round.score));
    sdk::GameServices::Install(nullptr);

    // Without a server: the congratulation alone, nothing that follows a report.
    playertest::PlayerScene local;
    local.Frames(2);
    local.controller->score = 50;
    local.controller->Death();
    local.Frames(5);
    EXPECT_EQ(local.newHighscoreText->text(), "NEW HIGHSCORE, CONGRATULATIONS!");
    EXPECT_EQ(local.newHighscoreText->object().Get<game::NewBestRank>(), nullptr);
}

TEST(NewBestRank, EachStateOfTheReportHasItsLine) {
    const struct {
        Report report;
        int64_t score;  // the new best on the screen
        const char* line;
    } cases[] = {
        {{Stage::Sending, 900, 0}, 900, "NEW HIGHSCORE! SENDING"},
        {{Stage::Pending, 900, 0}, 900, "NEW HIGHSCORE! RANK PENDING"},
        {{Stage::Ranked, 900, 12}, 900, "NEW HIGHSCORE! GLOBAL RANK 12"},
        {{Stage::Refused, 900, 0}, 900, "NEW HIGHSCORE! NOT RANKED"},
        {{Stage::Failed, 900, 0}, 900, "NEW HIGHSCORE! BOARD NOT REACHED"},
        // The start-up's report of the older best is not this one's rank.
        {{Stage::Ranked, 700, 30}, 900, "NEW HIGHSCORE! SENDING"},
        {{Stage::None, 0, 0}, 900, "NEW HIGHSCORE! SENDING"},
    };
    for (const auto& c : cases) EXPECT_EQ(game::NewBestRank::Text(c.report, c.score), c.line) << c.line;
}

// The game itself: the round that sets a new best sends it before the
// program ends, with the recording up to the round's end, and the server
// verifies and ranks that recording.
TEST(NewBestRank, TheGameReportsANewBestWhenItsRoundEnds) {
    testsupport::TempFolder folder("slowmo-new-best-game");
    servertest::ServerProcess server(folder / "server", {"--workers", "1"});
    std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    std::string data = folder / "data";
    auto run = testsupport::RunCommand("env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                                       folder.path() + "/xdg' SLOWMO_GAME_SERVER=" + address +
                                       " '" SLOWMO_BINARY "' --headless --seed 5 --data-dir '" + data + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    long long best = -1;
    int arena = 0;
    if (auto at = run.output.find("Round: arena "); at != std::string::npos)
        std::sscanf(run.output.c_str() + at, "Round: arena %d, score %lld,", &arena, &best);
    ASSERT_GT(best, 0) << run.output;
    // A fresh folder has no high score to send at start-up: this is the round's.
    EXPECT_NE(run.output.find("Game server: the high score " + std::to_string(best) + " was reported"),
              std::string::npos)
        << run.output;

    std::ifstream in(data + "/game-server.secret");
    std::string secret;
    std::getline(in, secret);
    targets::GameServerClient client(address, secret);
    std::string status;
    for (int i = 0; i < 500 && status != "verified" && status != "refused"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        targets::GameServerAnswer rank = client.MyRank();
        if (rank.ok() && rank.body["reports"].is_array() && !rank.body["reports"].empty())
            status = rank.body["reports"][0]["status"].get<std::string>();
    }
    EXPECT_EQ(status, "verified");
    EXPECT_EQ(client.MyRank().body["you"]["score"], best);
}
