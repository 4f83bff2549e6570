#pragma once
// Game services with a leaderboard server: scores are kept as on the device,
// the high score goes to the server with the recording of its run, and the
// leaderboard screen lists the server's global board instead of the local
// one. The desktop knows its server from its settings; the browser's page
// may be served by a plain file server, so there the services stay local
// until a health probe of the page's own origin answers.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "sdk/simulated/LocalGameServices.h"
#include "targets/online/GlobalLeaderboardScreen.h"
#include "targets/online/HighScoreReport.h"

namespace targets {

class OnlineGameServices : public sdk::LocalGameServices {
public:
    struct Server {
        std::shared_ptr<GameServerTransport> transport;
        // The device's secret, read or made once the server is known; empty
        // with `error` set when it cannot be (the services then stay local).
        std::function<std::string(std::string& error)> secret;
        // Online only once GET /api/v1/health answers 200.
        bool probeFirst = false;
    };

    OnlineGameServices(Settings settings, Server server);

    void ShowLeaderboardScreen() override;
    void ShowScreensIn(engine::Engine* engine) override;
    void DispatchPending() override;
    bool ReportsOnline() const override { return online_; }
    void ReportBestRun(int64_t highScore, const std::string& recordingPath) override;
    BestReport bestReport() const override;
    void FinishReports(double seconds) override;

    // The screen on display, or null.
    GlobalLeaderboardScreen* globalScreen() const;
    // Whether the health probe has not answered yet.
    bool probing() const { return probe_ != nullptr; }

private:
    void PollProbe();
    bool Connect();
    void StartReport(int64_t score, const std::string& path);
    // One line about the report once the server has answered it, and once
    // it is verified or refused.
    void Tell();

    Server server_;
    bool online_ = false;
    std::shared_ptr<GameServerCall> probe_;
    // A report asked for while the probe was out.
    std::optional<std::pair<int64_t, std::string>> waiting_;
    std::unique_ptr<HighScoreReport> report_;
    bool toldAnswer_ = false, toldEnd_ = false;
    engine::Engine* engine_ = nullptr;
    engine::Ref<GlobalLeaderboardScreen> screen_;
};

}  // namespace targets
