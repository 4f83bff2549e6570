#pragma once
// Game services kept on the device: the local user signs in without a network,
// and each leaderboard keeps the best score of every user in a small JSON file
// in the data folder:
//   { "format": 1, "scores": { "<leaderboard id>": { "<user>": 1234 } } }
// The file is replaced whole through a temporary file and a rename, so a crash
// never leaves it half-written; a file that cannot be read is set aside.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/GameServices.h"

namespace sdk {

class LocalGameServices : public GameServices {
public:
    struct Settings {
        // Empty: the scores live in memory only.
        std::string dataFolder;
        // Empty: $USER, else "player".
        std::string userName;
    };
    // The user name from SLOWMO_PLAYER_NAME when set.
    static Settings FromEnvironment(std::string dataFolder);

    explicit LocalGameServices(Settings settings);

    void Activate() override {}
    LocalUser localUser() const override { return {user_, signedIn_}; }
    void SignIn(Completion done) override;
    void ReportScore(int64_t score, const std::string& leaderboardId, Completion done) override;
    void ShowLeaderboardScreen() override;
    void DispatchPending() override;

    std::optional<int64_t> BestScore(const std::string& leaderboardId, const std::string& user) const;
    // Empty when the scores live in memory only.
    const std::string& filePath() const { return path_; }

private:
    using Scores = std::map<std::string, std::map<std::string, int64_t>>;
    void Load();
    bool Save() const;
    void Later(Completion done, bool success);

    std::string user_;
    std::string path_;
    bool signedIn_ = false;
    Scores scores_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace sdk
