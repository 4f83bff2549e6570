#pragma once
// The game-services provider: sign-in of the local user, score reports to a
// leaderboard and the provider's own leaderboard screen.
//
// Completions never run inside the call that asks for them: the provider
// hands them to the main thread, where DispatchPending runs them in the
// order they arose, once a frame (DispatchGameServicesEachFrame), so an answer
// arrives at the end of the frame of the request at the earliest.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace sdk {

class GameServices {
public:
    using Completion = std::function<void(bool success)>;

    struct LocalUser {
        std::string name;
        bool signedIn = false;
    };
    // What the program tells a provider it makes (Target::MakeGameServices).
    struct Settings {
        // Where a provider keeps its files; empty: in memory only.
        std::string dataFolder;
        // Empty: the provider's own choice ($USER, else "player").
        std::string userName;
        // The leaderboard that the leaderboard screen lists.
        std::string leaderboardId;
        // The user name from SLOWMO_PLAYER_NAME when set.
        static Settings FromEnvironment(std::string dataFolder);
    };

    virtual ~GameServices() = default;

    // Makes this provider the one that serves social features.
    virtual void Activate() = 0;
    virtual LocalUser localUser() const = 0;
    virtual void SignIn(Completion done) = 0;
    // Needs a signed-in user; without one the report fails and is lost.
    virtual void ReportScore(int64_t score, const std::string& leaderboardId, Completion done) = 0;
    // Opens the leaderboard screen; does nothing without a signed-in user.
    virtual void ShowLeaderboardScreen() = 0;
    virtual void DispatchPending() = 0;
    // Where a provider that draws its own screens draws them (null:
    // nowhere); a provider whose screens are the system's ignores it. The
    // engine must outlive every later ShowLeaderboardScreen, or be replaced
    // first.
    virtual void ShowScreensIn(engine::Engine*) {}

    // Where the report of a high score to an online board stands.
    struct BestReport {
        enum class Stage {
            None,     // nothing reported
            Sending,  // on its way
            Pending,  // accepted, the server is replaying its run
            Ranked,   // verified: `rank` on the all-time board
            Refused,  // the replay did not prove it, or the server refused the request
            Failed,   // the server could not be reached
        };
        Stage stage = Stage::None;
        int64_t score = 0;
        int64_t rank = 0;
    };
    // Whether a provider has an online board: the results screen then shows
    // where a new best stands on it.
    virtual bool ReportsOnline() const { return false; }
    // Reports the high score with the recording of the run that set it (a
    // file); a provider without an online board ignores it. A newer report
    // replaces one under way.
    virtual void ReportBestRun(int64_t /*highScore*/, const std::string& /*recordingPath*/) {}
    // The newest ReportBestRun's state.
    virtual BestReport bestReport() const { return {}; }
    // At the program's end: a report under way gets up to `seconds` to be
    // accepted.
    virtual void FinishReports(double /*seconds*/) {}

    // The process-wide provider. Until the app installs one, an in-memory
    // local provider serves.
    static GameServices& Instance();
    static void Install(std::unique_ptr<GameServices> services);
};

// Runs the installed provider's pending completions at the end of every frame
// of `engine`. Call once per engine.
void DispatchGameServicesEachFrame(engine::Engine& engine);

}  // namespace sdk
