#pragma once
// The global leaderboard screen: the server's board in the game's pixel font,
// the top and the player ("YOU") with their neighbours, this week or all
// time, drawn over the menu until its close control is used. It shows
// "LOADING" until the server's answers arrive.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "targets/online/GlobalBoardFetch.h"

namespace targets {

class GlobalLeaderboardScreen : public engine::Behaviour {
public:
    static constexpr size_t kLineCount = 8;
    // Above the menu's controls, below an advert (as the local board).
    static constexpr int kOrder = 900;

    static GlobalLeaderboardScreen& Open(engine::Engine& engine, std::shared_ptr<GameServerTransport> transport);

    void FrameUpdate() override;
    // The controls' operations.
    void Close();
    void SwitchPeriod();

    bool closed() const { return closed_; }
    bool thisWeek() const { return thisWeek_; }
    // The board on display; nothing while it loads.
    const std::optional<GlobalBoardView>& view() const { return view_; }

    static void Declare(engine::Declaration<GlobalLeaderboardScreen>& d);

private:
    void Fetch();
    void Show();

    std::shared_ptr<GameServerTransport> transport_;
    std::unique_ptr<GlobalBoardFetch> fetch_;
    std::optional<GlobalBoardView> view_;
    bool thisWeek_ = false;
    bool closed_ = false;
    engine::Label* period_ = nullptr;
    engine::Label* status_ = nullptr;
    engine::Button* switch_ = nullptr;
    std::vector<engine::Label*> ranks_, names_, scores_;
};

}  // namespace targets
