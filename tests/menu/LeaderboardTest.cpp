// The leaderboard service in the menu, and the local game services that keep
// the best scores on the device.
#include <filesystem>

#include "menu/MenuFixture.h"
#include "sdk/simulated/LocalGameServices.h"
#include "store/TempFolder.h"

using world::ProgressStore;
using namespace menutest;
namespace fs = std::filesystem;

namespace {

class Leaderboard : public MenuTest {};

// Both instances are built before the first frame. Each activates the services and signs in, but
// after that frame one tagged object is left.
TEST_F(Leaderboard, ASecondInstanceRemovesItsObjectButStillSignsIn) {
    MenuOptions o;
    o.leaderboards = 2;
    Launch(o);
    EXPECT_EQ(engine->FindAllWithTag("LeaderboardController").size(), 1u);
    EXPECT_EQ(services->activations, 2);
    EXPECT_EQ(services->signIns, 2);

    // The next menu load's instance takes the place of the one that ended.
    Launch();
    // Counted before and after a frame. Were the ended instance still held to be the current one,
    // the new object would be removed as a duplicate.
    EXPECT_EQ(engine->FindAllWithTag("LeaderboardController").size(), 1u);
    Frame();
    EXPECT_EQ(engine->FindAllWithTag("LeaderboardController").size(), 1u);

    // The last Launch refilled the scene, so this is the new instance and not one of the first
    // two.
    scene.leaderboards[0]->Get<game::LeaderboardController>()->ShowLeaderboard();
    EXPECT_EQ(services->screensOpened, 1);
}

class LocalLeaderboard : public MenuTest {
protected:
    // Puts the file-backed services in place of the recording double. From here on the fixture's
    // services pointer no longer stands for what the game talks to, so anything needed from it
    // must be read first.
    sdk::LocalGameServices& UseLocal() {
        auto local = std::make_unique<sdk::LocalGameServices>(sdk::LocalGameServices::Settings{folder / "data", "ada"});
        auto& ref = *local;
        sdk::GameServices::Install(std::move(local));
        return ref;
    }
    // Needs reportedId to be filled in already, and asks for the same user name that UseLocal
    // signs in with.
    std::optional<int64_t> Best(const sdk::LocalGameServices& s) const { return s.BestScore(reportedId, "ada"); }
    // The identifier the menu reports under, learnt from a recording double.
    std::string reportedId;
    store_test::TempFolder folder;
};

TEST_F(LocalLeaderboard, TheFirstReportIsLostBeforeSignInThenTheBestScoreIsKept) {
    Launch();
    ASSERT_EQ(services->reports.size(), 1u);
    reportedId = services->reports[0].leaderboardId;
    EXPECT_FALSE(reportedId.empty());

    auto& local = UseLocal();
    // The menu reports the stored high score at start-up, so writing it before Launch chooses the
    // score that is reported.
    ProgressStore::WriteInt("HighScore", 500);
    Launch();  // sign-in starts; the report in the same frame is lost
    // The frame inside Launch dispatched the sign-in. The report was made before that, so it left
    // neither a score nor a file.
    EXPECT_TRUE(local.localUser().signedIn);
    EXPECT_EQ(Best(local), std::nullopt);
    EXPECT_FALSE(fs::exists(local.filePath()));

    Launch();  // signed in now
    EXPECT_EQ(Best(local), 500);
    EXPECT_TRUE(fs::exists(local.filePath()));
    // A finished save leaves no temporary file beside the real one.
    EXPECT_FALSE(fs::exists(local.filePath() + ".tmp"));

    ProgressStore::WriteInt("HighScore", 300);
    Launch();
    EXPECT_EQ(Best(local), 500) << "a lower score never replaces the best";

    // A new run of the app reads the file back.
    sdk::LocalGameServices again({folder / "data", "ada"});
    EXPECT_EQ(again.BestScore(reportedId, "ada"), 500);
    EXPECT_EQ(again.BestScore(reportedId, "someone else"), std::nullopt);
}

TEST(LocalGameServices, AnUnreadableFileIsSetAsideAndANewOneWritten) {
    store_test::TempFolder folder;
    const std::string path = folder / "leaderboard.json";
    // Four ways to be unreadable: not JSON at all, an array where an object belongs, another
    // format number, and the right format with a score that is text.
    const char* bad[] = {"{not json", "[1,2]", R"({"format":2,"scores":{}})",
                         R"({"format":1,"scores":{"b":{"u":"ten"}}})"};
    for (const char* content : bad) {
        SCOPED_TRACE(content);
        // Clears out the last round's files. Otherwise its set-aside copy would be counted again
        // and the second round would find two.
        for (auto& entry : fs::directory_iterator(folder.path())) fs::remove(entry.path());
        store_test::WriteBytes(path, content);
        engine::Log::Capture log;
        sdk::LocalGameServices services({folder.path(), "ada"});
        // No call has been made on the service yet, so the bad file is found, and logged once,
        // during construction.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(services.BestScore("b", "u"), std::nullopt);

        int asideFiles = 0;
        for (auto& entry : fs::directory_iterator(folder.path())) {
            if (entry.path().filename().string().starts_with("leaderboard.json.corrupt-")) {
                ++asideFiles;
                EXPECT_EQ(store_test::ReadBytes(entry.path().string()), content);
            }
        }
        EXPECT_EQ(asideFiles, 1);

        // Signing in takes effect at the dispatch; without these two calls the report below would
        // fail. A null completion is accepted here.
        services.SignIn(nullptr);
        services.DispatchPending();
        services.ReportScore(42, "b", nullptr);
        // A fresh instance can know the 42 only from the file, and no dispatch ran after the
        // report, so the score was on disk when ReportScore returned. Signing in as "x" does not
        // hinder reading the score of "ada".
        EXPECT_EQ(sdk::LocalGameServices({folder.path(), "x"}).BestScore("b", "ada"), 42);
    }
}

TEST(LocalGameServices, WithoutSignInReportsFailAndTheScreenStaysShut) {
    sdk::LocalGameServices services({"", "ada"});
    std::vector<bool> outcomes;
    services.ReportScore(10, "b", [&](bool ok) { outcomes.push_back(ok); });
    EXPECT_TRUE(outcomes.empty()) << "completions arrive at the next dispatch";
    engine::Log::Capture log;
    services.ShowLeaderboardScreen();
    EXPECT_TRUE(log.lines().empty());
    services.SignIn([&](bool ok) { outcomes.push_back(ok); });
    services.DispatchPending();
    // Completions come in the order of the calls. The report made before the sign-in still fails,
    // though the same dispatch completes the sign-in.
    EXPECT_EQ(outcomes, (std::vector<bool>{false, true}));
    EXPECT_EQ(services.BestScore("b", "ada"), std::nullopt);

    services.ReportScore(10, "b", [&](bool ok) { outcomes.push_back(ok); });
    services.DispatchPending();
    EXPECT_EQ(outcomes.back(), true);
    EXPECT_EQ(services.BestScore("b", "ada"), 10);
}

}  // namespace
