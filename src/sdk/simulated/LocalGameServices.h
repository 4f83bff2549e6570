#pragma once
// Game services kept on the device: the local user signs in without a network,
// and each leaderboard keeps the best score of every user, with the day it
// was reached, in a small JSON file in the data folder:
//   { "format": 1, "scores": { "<leaderboard id>": { "<user>": 1234 } },
//     "dates": { "<leaderboard id>": { "<user>": "2024-05-01" } } }
// ("dates" may be missing: files written before it was kept still load).
// The file is replaced whole through a temporary file and a rename, so a crash
// never leaves it half-written; a file that cannot be read is set aside.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "sdk/GameServices.h"
#include "sdk/simulated/LeaderboardScreen.h"

namespace sdk {

class LocalGameServices : public GameServices {
public:
    // An empty data folder keeps the scores in memory only; an empty user
    // name is $USER, else "player".
    using Settings = GameServices::Settings;

    explicit LocalGameServices(Settings settings);

    void Activate() override {}
    LocalUser localUser() const override { return {user_, signedIn_}; }
    void SignIn(Completion done) override;
    void ReportScore(int64_t score, const std::string& leaderboardId, Completion done) override;
    // Lists the configured leaderboard's best scores on a screen drawn in
    // the engine given to ShowScreensIn; one screen at a time.
    void ShowLeaderboardScreen() override;
    void DispatchPending() override;

    std::optional<int64_t> BestScore(const std::string& leaderboardId, const std::string& user) const;
    // Best first; equal scores by the earlier day, then by name.
    std::vector<LeaderboardScreen::Row> TopScores(const std::string& leaderboardId, size_t count) const;
    // Where the leaderboard screen is drawn.
    void ShowScreensIn(engine::Engine* engine) override { screenEngine_ = engine; }
    // The screen on display, or null.
    LeaderboardScreen* screen() const;
    // Empty when the scores live in memory only.
    const std::string& filePath() const { return path_; }

private:
    using Scores = std::map<std::string, std::map<std::string, int64_t>>;
    using Dates = std::map<std::string, std::map<std::string, std::string>>;
    void Load();
    bool Save() const;
    void Later(Completion done, bool success);

    std::string user_;
    std::string path_;
    std::string leaderboardId_;
    bool signedIn_ = false;
    Scores scores_;
    Dates dates_;
    engine::Engine* screenEngine_ = nullptr;
    engine::Ref<LeaderboardScreen> screen_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace sdk
