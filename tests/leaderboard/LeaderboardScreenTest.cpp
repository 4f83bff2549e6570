// The leaderboard screen of the local game services, opened from the shipped
// menu's leaderboard button: the configured leaderboard's best scores with
// their days, best first, over a menu it shields from clicks; never without a
// signed-in user.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/GameComponents.h"
#include "game/services/LeaderboardController.h"
#include "sdk/simulated/LocalGameServices.h"
#include "store/TempFolder.h"
#include "world/ProgressStore.h"
#include "world/SceneLibrary.h"
#include "world/Settings.h"

namespace {

using Row = sdk::LeaderboardScreen::Row;
namespace fs = std::filesystem;

constexpr const char* kLeaderboardButton = "UI/MainMenuScreen/Leaderboard";

// The local calendar day as YYYY-MM-DD, the form of the stored dates. Ten characters and the
// terminator fit the 16 bytes.
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The shipped menu over local game services keeping their file in a fresh
// folder. Without `dispatch` the provider never answers, so the user never
// gets signed in.
class MenuWithLocalServices {
public:
    // The score file is written before the services are made, so they start from it. The services
    // are installed and the dispatch hooked up before the menu loads, so both are in place when
    // its components first run.
    explicit MenuWithLocalServices(bool dispatch = true, const std::string& file = "") {
        world::Settings::Reset();
        if (!file.empty()) store_test::WriteBytes(folder / "leaderboard.json", file);
        auto local = std::make_unique<sdk::LocalGameServices>(
            sdk::LocalGameServices::Settings{folder.path(), "ada", game::LeaderboardController::LeaderboardId()});
        // Kept before ownership moves to Install below. The pointer is good until the destructor
        // installs null.
        services = local.get();
        services->ShowScreensIn(&engine);
        sdk::GameServices::Install(std::move(local));
        game::RegisterAllComponents(registry);
        scenes = std::make_unique<world::SceneLibrary>(registry, SLOWMO_SOURCE_ASSETS);
        scenes->InstallInto(engine);
        input.Install(engine);
        if (dispatch) sdk::DispatchGameServicesEachFrame(engine);
        EXPECT_TRUE(engine.LoadSceneNow(0));
        Frame();
    }
    // A destructor's body runs before the members go, so the services are replaced while the
    // engine they show screens in still exists. It also keeps them from carrying over into the
    // next test.
    ~MenuWithLocalServices() { sdk::GameServices::Install(nullptr); }

    void Frame(int count = 1) { engine.RunFrames(count, 1.0 / 60); }
    // Presses and releases at the button's centre, then runs one frame. The click goes through the
    // router by position rather than to the button itself, so whatever lies on top can take it.
    // {640, 360} is half of a 1280x720 screen.
    void Click(const std::string& path) {
        engine::Button* button = nullptr;
        for (engine::SceneObject* o : engine.AllObjects())
            if (o->Path() == path) button = o->Get<engine::Button>();
        // On failure this returns from Click only; the calling test carries on.
        ASSERT_NE(button, nullptr) << path;
        engine::Vec2 at = button->CenterOn({640, 360});
        input.MouseDown(at);
        input.MouseUp(at);
        Frame();
    }
    // Reads the labels on the screen's direct children, skipping children without one. The list is
    // empty when no screen is open.
    std::vector<std::string> ScreenTexts() const {
        std::vector<std::string> out;
        if (sdk::LeaderboardScreen* s = services->screen())
            for (engine::SceneObject* row : s->object().children())
                if (auto* label = row->Get<engine::Label>()) out.push_back(label->text());
        return out;
    }
    // Looked up anew on each call, so no pointer outlives a scene change. The menu must be the
    // loaded scene, since the result is used without a null check.
    game::LeaderboardController& controller() const {
        return *engine.FindWithTag("LeaderboardController")->Get<game::LeaderboardController>();
    }

    // Members are destroyed from the last to the first: the engine goes before the scene library,
    // which goes before the registry it was built on. The folder outlasts them, and the log
    // captures from before the menu loads until the end.
    engine::Log::Capture log;
    store_test::TempFolder folder;
    engine::ComponentRegistry registry;
    std::unique_ptr<world::SceneLibrary> scenes;
    engine::Engine engine;
    engine::InputRouter input;
    sdk::LocalGameServices* services = nullptr;
};

TEST(LeaderboardScreen, OpensWithThePlayersBestScoreAmongTheOthersBestFirst) {
    const std::string id = game::LeaderboardController::LeaderboardId();
    MenuWithLocalServices m(true, R"({"format": 1,
        "scores": {")" + id + R"(": {"bob": 900, "cy": 300, "old": 700}, "another_board": {"zed": 5000}},
        "dates": {")" + id + R"(": {"bob": "2024-01-02", "cy": "2024-03-04"}}})");
    // The score goes in as "ada", the user the fixture signs in. The frame lets it be handled
    // before the screen opens.
    m.controller().AddScore(500);
    m.Frame();

    m.Click(kLeaderboardButton);
    ASSERT_NE(m.services->screen(), nullptr);
    // The new 500 lands between the stored 700 and 300, making ada third. "old" has no stored day,
    // so its date is empty, and zed's 5000 stays out because it belongs to another leaderboard.
    EXPECT_EQ(m.services->screen()->rows(), (std::vector<Row>{{"bob", 900, "2024-01-02"},
                                                              {"old", 700, ""},
                                                              {"ada", 500, Today()},
                                                              {"cy", 300, "2024-03-04"}}));
    std::vector<std::string> texts = m.ScreenTexts();
    // Names are shown with their rank, as in "3. ada", and "-" stands in for a missing day.
    for (const char* shown : {"LEADERBOARD", "PLAYER", "SCORE", "DATE", "3. ada", "500", "2. old", "-"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;

    // The menu under the screen takes no clicks.
    m.Click("UI/MainMenuScreen/Play");
    EXPECT_EQ(m.engine.ActiveSceneIndex(), 0);
    // A load may be requested without having happened yet, so an unchanged scene index alone would
    // not prove that the click was blocked.
    EXPECT_FALSE(m.engine.SceneLoadPending());

    m.Click("LeaderboardScreen/Close");
    m.Frame();
    EXPECT_EQ(m.services->screen(), nullptr);
    m.Click(kLeaderboardButton);
    // The click above has already opened the screen; this second request must not add another.
    m.controller().ShowLeaderboard();
    int screens = 0;
    for (engine::SceneObject* o : m.engine.AllObjects()) screens += o->Get<sdk::LeaderboardScreen>() != nullptr;
    EXPECT_EQ(screens, 1) << "opens again, one at a time";

    // The day is kept in the file with the score.
    sdk::LocalGameServices again({m.folder.path(), "x", id});
    // A second instance on the same folder, under another user, can know ada's score and day only
    // from the file.
    EXPECT_EQ(again.TopScores(id, 10), m.services->screen()->rows());
}

TEST(LeaderboardScreen, DoesNotOpenWhenTheUserNeverSignedIn) {
    MenuWithLocalServices m(/*dispatch=*/false);
    m.controller().AddScore(500);
    m.Frame(3);
    m.Click(kLeaderboardButton);
    m.controller().ShowLeaderboard();
    m.Frame();
    EXPECT_EQ(m.services->screen(), nullptr);
    for (engine::SceneObject* o : m.engine.AllObjects()) EXPECT_EQ(o->Get<sdk::LeaderboardScreen>(), nullptr);
    // The fixture wrote no score file here, so one could exist only if the score of 500 had been
    // stored.
    EXPECT_FALSE(fs::exists(m.services->filePath())) << "no score was sent";

    // The game plays on: the menu still starts a round.
    m.Click("UI/MainMenuScreen/Play");
    EXPECT_NE(m.engine.ActiveSceneIndex(), 0);
}

TEST(LeaderboardScreen, ListsTheTenBestTiesByTheEarlierDayAndDaysOfTheWrongKindAreDropped) {
    struct Case {
        // Raw JSON placed right after the "scores" object, hence the leading comma. An empty
        // string leaves the key out altogether.
        const char* dates;
        std::string firstDay;
    };
    // In the second case only u06's day survives, and u06 still comes first: a known day ranks
    // ahead of a missing one. In the last three neither has a day, so the tie falls to the name
    // and u05 leads.
    const Case cases[] = {
        {R"(, "dates": {"b": {"u05": "2023-05-05", "u06": "2023-01-01"}})", "2023-01-01"},
        {R"(, "dates": {"b": {"u05": 12, "u06": "2023-01-01"}})", "2023-01-01"},
        {R"(, "dates": {"b": ["2023-01-01"]})", ""},
        {R"(, "dates": 7)", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dates);
        store_test::TempFolder folder;
        // Twelve users; u05 and u06 tie on the best score.
        std::string scores;
        for (int i = 0; i < 12; ++i) {
            char user[8];
            std::snprintf(user, sizeof user, "u%02d", i);
            // The others get 100 + i, from 100 for u00 to 111 for u11, so the only tie is at the
            // top.
            int score = i == 5 ? 1000 : i == 6 ? 1000 : 100 + i;
            scores += std::string(i ? ", " : "") + "\"" + user + "\": " + std::to_string(score);
        }
        store_test::WriteBytes(folder / "leaderboard.json",
                               R"({"format": 1, "scores": {"b": {)" + scores + "}}" + c.dates + "}");
        engine::Log::Capture log;
        sdk::LocalGameServices services({folder.path(), "ada", "b"});
        // Days of the wrong kind are dropped without a log line.
        EXPECT_TRUE(log.lines().empty()) << "the scores themselves are fine";

        std::vector<Row> top = services.TopScores("b", 10);
        // Stops the test here if rows are missing, since the checks below index up to 9.
        ASSERT_EQ(top.size(), 10u);
        EXPECT_EQ(top[0].score, 1000);
        EXPECT_EQ(top[1].score, 1000);
        EXPECT_EQ(top[0].date, c.firstDay);
        // With both days known the earlier comes first; else by name.
        EXPECT_EQ(top[0].name, c.firstDay.empty() ? "u05" : "u06");
        EXPECT_EQ(top[2].name, "u11");
        // After the tied pair come u11 to u07, then u04, u03 and u02; u01 and u00 fall outside the
        // ten.
        EXPECT_EQ(top[9].name, "u02");
    }
}

}  // namespace
