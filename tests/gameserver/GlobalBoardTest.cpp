// The global leaderboard as the desktop's screen lists it, fetched off the
// main thread from the real server on 127.0.0.1 over a board filled in its
// store beforehand: the top, the player and their neighbours, each period,
// and a server that is not there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "engine/render/UiScreen.h"
#include "engine/ui/Button.h"
#include "server/ServerProcess.h"
#include "server/api/SecretHash.h"
#include "server/sqlite/SqliteStore.h"
#include "support/TempFolder.h"
#include "targets/Target.h"
#include "targets/desktop/CurlTransport.h"
#include "targets/online/GlobalBoardFetch.h"
#include "targets/online/GlobalLeaderboardScreen.h"
#include "targets/online/OnlineGameServices.h"
#include "world/Settings.h"

namespace {

std::string SecretOf(int n) {
    char text[33];
    std::snprintf(text, sizeof text, "%032x", n);
    return text;
}

// Twenty players: player n scored 100*n, the odd ones this week, the even
// ones a month ago; player 9 ("you") also has a newer report still pending.
void FillBoard(const std::string& file) {
    server::SqliteStore store(file);
    int64_t now = std::time(nullptr), monthAgo = now - 31 * 86400;
    for (int n = 1; n <= 20; ++n) {
        bool created = false;
        int64_t account = store.SignIn(server::HashSecret(SecretOf(n)), now, created).id;
        int64_t at = n % 2 ? now : monthAgo;
        store.AddReport(account, 100 * n, "{}", at);
        auto job = store.TakeJob(at);
        ASSERT_TRUE(job);
        store.FinishJob(*job, true, "", at);
    }
    // Taken by a verifier that has not answered yet.
    store.AddReport(9, 2500, "{\"later\": 1}", now);
    ASSERT_TRUE(store.TakeJob(now));
}

std::shared_ptr<targets::CurlTransport> Transport(const std::string& server, int player) {
    return std::make_shared<targets::CurlTransport>(targets::GameServerClient(server, SecretOf(player)));
}

targets::GlobalBoardView Fetch(const std::string& server, int player, bool thisWeek, size_t lines) {
    targets::GlobalBoardFetch fetch(Transport(server, player), thisWeek, lines);
    std::optional<targets::GlobalBoardView> view;
    for (int i = 0; i < 1000 && !(view = fetch.Poll()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(view);
    return view.value_or(targets::GlobalBoardView{});
}

// Each line as "rank name score", "..." for the gap, "YOU" for the player.
std::vector<std::string> Lines(const targets::GlobalBoardView& view) {
    std::vector<std::string> out;
    for (const auto& l : view.lines)
        out.push_back(l.rank == 0
                          ? "..."
                          : std::to_string(l.rank) + " " + (l.you ? "YOU" : l.name) + " " + std::to_string(l.score));
    return out;
}

// The text of the screen's label called `name`.
std::string Text(const targets::GlobalLeaderboardScreen& screen, const std::string& name) {
    for (engine::SceneObject* o : screen.object().children())
        if (o->name() == name)
            if (auto* label = o->Get<engine::Label>()) return label->text();
    return "(no " + name + ")";
}

// Frames until the board is in, as the game runs them.
void FramesUntilLoaded(engine::Engine& engine, const targets::GlobalLeaderboardScreen& screen) {
    for (int i = 0; i < 1000 && !screen.view(); ++i) {
        engine.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST(GlobalBoard, TheTopThePlayerAndTheirNeighboursForEachPeriod) {
    testsupport::TempFolder folder("slowmo-global-board");
    std::filesystem::create_directories(folder / "server");
    FillBoard(folder / "server/board.db");
    if (HasFatalFailure()) return;
    servertest::ServerProcess server(folder / "server", {"--workers", "1"});
    std::string address = "http://127.0.0.1:" + std::to_string(server.port());

    struct Case {
        const char* what;
        int player;
        bool thisWeek;
        size_t lines;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all time: the top, a gap, then the player in the middle of their neighbours",
         9,
         false,
         8,
         {"1 Player 20 2000", "2 Player 19 1900", "...", "10 Player 11 1100", "11 Player 10 1000", "12 YOU 900",
          "13 Player 8 800", "14 Player 7 700"}},
        {"this week: only this week's scores, so the player ranks higher",
         9,
         true,
         8,
         {"1 Player 19 1900", "2 Player 17 1700", "3 Player 15 1500", "4 Player 13 1300", "5 Player 11 1100",
          "6 YOU 900", "7 Player 7 700", "8 Player 5 500"}},
        {"the leader's neighbours start at the top, with no gap",
         20,
         false,
         8,
         {"1 YOU 2000", "2 Player 19 1900", "3 Player 18 1800", "4 Player 17 1700", "5 Player 16 1600",
          "6 Player 15 1500"}},
        {"a player with no score this week sees the top alone",
         20,
         true,
         4,
         {"1 Player 19 1900", "2 Player 17 1700", "3 Player 15 1500", "4 Player 13 1300"}},
    };
    for (const Case& c : cases) {
        targets::GlobalBoardView view = Fetch(address, c.player, c.thisWeek, c.lines);
        EXPECT_TRUE(view.reached) << c.what << ": " << view.status;
        EXPECT_EQ(Lines(view), c.expected) << c.what;
        EXPECT_LE(view.lines.size(), c.lines) << c.what;
    }
    // The mark is the newest report's: the verified best for the leader; for
    // player 9 the report still out, until the server refuses its empty
    // recording.
    EXPECT_EQ(Fetch(address, 20, false, 8).status, "YOUR LAST SCORE 2000 VERIFIED");
    std::string mark = Fetch(address, 9, false, 8).status;
    EXPECT_TRUE(mark == "YOUR LAST SCORE 2500 PENDING" || mark == "YOUR LAST SCORE 2500 REFUSED") << mark;

    // The screen: LOADING until a frame finds the answer, then the lines in
    // the pixel font's labels; the switch fetches the other period.
    engine::Engine engine;
    auto& screen = targets::GlobalLeaderboardScreen::Open(engine, Transport(address, 9));
    EXPECT_EQ(Text(screen, "Status"), "LOADING");
    EXPECT_EQ(Text(screen, "Name1"), "");
    FramesUntilLoaded(engine, screen);
    EXPECT_EQ(Text(screen, "Period"), "ALL TIME");
    EXPECT_EQ(Text(screen, "Name1"), "Player 20");
    EXPECT_EQ(Text(screen, "Rank3"), "...");
    EXPECT_EQ(Text(screen, "Rank6") + " " + Text(screen, "Name6") + " " + Text(screen, "Score6"), "12. YOU 900");
    engine::Button* toggle = nullptr;
    for (engine::SceneObject* o : screen.object().children())
        if (o->name() == "SwitchPeriod") toggle = o->Get<engine::Button>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->caption, "THIS WEEK");
    screen.SwitchPeriod();
    EXPECT_EQ(toggle->caption, "ALL TIME");
    EXPECT_EQ(Text(screen, "Period"), "THIS WEEK");
    EXPECT_EQ(Text(screen, "Status"), "LOADING");
    FramesUntilLoaded(engine, screen);
    EXPECT_EQ(Text(screen, "Name6"), "YOU");
    EXPECT_EQ(Text(screen, "Rank6"), "6.");

    // Its two controls are a finger's size on a phone held sideways.
    engine::UiScreen phone = engine::UiScreen::ForWindow(844, 390);
    int buttons = 0;
    for (engine::SceneObject* o : screen.object().children())
        if (auto* button = o->Get<engine::Button>()) {
            ++buttons;
            EXPECT_GE(button->size.x * phone.scale, 44.f) << o->name();
            EXPECT_GE(button->size.y * phone.scale, 44.f) << o->name();
        }
    EXPECT_EQ(buttons, 2);
    screen.Close();
}

TEST(GlobalBoard, AServerThatCannotBeReachedIsSaidSo) {
    targets::GlobalBoardView view = Fetch("http://127.0.0.1:9", 1, false, 8);
    EXPECT_FALSE(view.reached);
    EXPECT_TRUE(view.lines.empty());
    EXPECT_EQ(view.status, "THE SERVER CANNOT BE REACHED");

    engine::Engine engine;
    auto& screen = targets::GlobalLeaderboardScreen::Open(engine, Transport("http://127.0.0.1:9", 1));
    FramesUntilLoaded(engine, screen);
    EXPECT_EQ(Text(screen, "Status"), "THE SERVER CANNOT BE REACHED");
    EXPECT_EQ(Text(screen, "Name1"), "");
}

// Only a usable server replaces the local board; without one the local
// board is kept, and the secret is made only for a server. The address comes
// from SLOWMO_GAME_SERVER, else from the settings file; the variable wins.
TEST(GlobalBoard, TheLocalBoardStaysWithoutAUsableServer) {
    struct Case {
        const char* address;  // null: the variable is not set
        const char* file;     // the settings file's "gameServer"
        bool global;
    };
    const Case cases[] = {
        {nullptr, "", false},
        {"", "", false},
        {"http://board.example.org", "", false},
        {"http://127.0.0.1:9", "", true},
        {nullptr, "http://127.0.0.1:9", true},
        {nullptr, "http://board.example.org", false},
        {"http://127.0.0.1:9", "http://board.example.org", true},
        {"http://board.example.org", "http://127.0.0.1:9", false},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder folder("slowmo-global-board-choice");
        if (c.address)
            setenv("SLOWMO_GAME_SERVER", c.address, 1);
        else
            unsetenv("SLOWMO_GAME_SERVER");
        world::Settings::Set(world::Settings::Text::GameServer, c.file);
        auto services = targets::Target::Instance().MakeGameServices({folder.path(), "ada", "best"});
        unsetenv("SLOWMO_GAME_SERVER");
        world::Settings::Set(world::Settings::Text::GameServer, "");
        std::string what = std::string(c.address ? c.address : "(not set)") + " / file " + c.file;
        ASSERT_NE(dynamic_cast<sdk::LocalGameServices*>(services.get()), nullptr) << what;
        EXPECT_EQ(dynamic_cast<targets::OnlineGameServices*>(services.get()) != nullptr, c.global) << what;
        EXPECT_EQ(services->ReportsOnline(), c.global) << what;
        EXPECT_EQ(std::filesystem::exists(folder / "game-server.secret"), c.global) << what;
    }
}
