/*
 * Builds the board's labels and buttons once, then only rewrites their texts. Fetch starts a
 * GlobalBoardFetch for the chosen period, FrameUpdate polls it until a view comes, and Show draws
 * whatever view_ holds, with an empty view_ meaning that the board is loading. Switching the
 * period goes through Fetch again.
 */
#include "targets/online/GlobalLeaderboardScreen.h"

#include "sdk/simulated/OverlayParts.h"

namespace targets {

namespace {

constexpr float kHeaderY = 170;
constexpr float kRowHeight = 40;
// Column centres and widths: rank, name, score.
constexpr float kRankX = -330, kRankWidth = 120;
constexpr float kNameX = -20, kNameWidth = 440;
constexpr float kScoreX = 300, kScoreWidth = 220;
constexpr float kFontSize = 28;

const char* PeriodName(bool thisWeek) {
    return thisWeek ? "THIS WEEK" : "ALL TIME";
}

}  // namespace

GlobalLeaderboardScreen& GlobalLeaderboardScreen::Open(engine::Engine& engine,
                                                       std::shared_ptr<GameServerTransport> transport) {
    using sdk::overlay::AddLabel;
    engine::SceneObject& root = sdk::overlay::MakeRoot(engine, "GlobalLeaderboardScreen", kOrder);
    auto& screen = root.Add<GlobalLeaderboardScreen>();
    // Set straight after the behaviour is added, because Fetch at the end of Open hands it on.
    screen.transport_ = std::move(transport);
    int order = kOrder + 1;
    AddLabel(root, "Title", {.text = "LEADERBOARD", .position = {0, 270}, .size = {900, 80}, .fontSize = 56}, order);
    screen.period_ = &AddLabel(root, "Period", {.text = PeriodName(false), .position = {0, 218}, .fontSize = 30},
                               order);
    AddLabel(root, "HeaderRank", {"RANK", {kRankX, kHeaderY}, {kRankWidth, kRowHeight}, 24, "right"}, order);
    AddLabel(root, "HeaderName", {"PLAYER", {kNameX, kHeaderY}, {kNameWidth, kRowHeight}, 24, "left"}, order);
    AddLabel(root, "HeaderScore", {"SCORE", {kScoreX, kHeaderY}, {kScoreWidth, kRowHeight}, 24, "right"}, order);
    // The first row sits at 170 - 48 = 122 and the eighth at -158. The loop leaves y one row
    // further down, at -198, which puts the status line at -206.
    float y = kHeaderY - kRowHeight * 1.2f;
    for (size_t i = 0; i < kLineCount; ++i, y -= kRowHeight) {
        std::string n = std::to_string(i + 1);
        screen.ranks_.push_back(
            &AddLabel(root, "Rank" + n, {"", {kRankX, y}, {kRankWidth, kRowHeight}, kFontSize, "right"}, order));
        screen.names_.push_back(
            &AddLabel(root, "Name" + n, {"", {kNameX, y}, {kNameWidth, kRowHeight}, kFontSize, "left"}, order));
        screen.scores_.push_back(
            &AddLabel(root, "Score" + n, {"", {kScoreX, y}, {kScoreWidth, kRowHeight}, kFontSize, "right"}, order));
    }
    screen.status_ = &AddLabel(root, "Status", {.text = "LOADING", .position = {0, y - 8}, .fontSize = 26}, order);
    // A switch the size of a thumb: at least 44 CSS px on the smallest phone.
    screen.switch_ = &sdk::overlay::AddButton(
        root, "SwitchPeriod", {.caption = "THIS WEEK", .anchor = {0, -1}, .position = {-170, 62}, .size = {300, 88}},
        kOrder + 2, screen, sdk::overlay::OperationOf<GlobalLeaderboardScreen>("SwitchPeriod"));
    sdk::overlay::AddButton(root, "Close",
                            {.caption = "CLOSE", .anchor = {0, -1}, .position = {170, 62}, .size = {220, 88}},
                            kOrder + 2, screen, sdk::overlay::OperationOf<GlobalLeaderboardScreen>("Close"));
    // Has to come after all the controls: Fetch calls Show, which writes through period_, switch_,
    // status_ and the row labels without checking them.
    screen.Fetch();
    return screen;
}

void GlobalLeaderboardScreen::Fetch() {
    // Emptied first so that Show clears the old period's rows and says "LOADING".
    view_.reset();
    // Replaces a fetch that is still running, so a late answer for the other period cannot appear
    // under the new heading. kLineCount is also the number of row labels, so every line of the
    // view has a place.
    fetch_ = std::make_unique<GlobalBoardFetch>(transport_, thisWeek_, kLineCount);
    Show();
}

void GlobalLeaderboardScreen::FrameUpdate() {
    if (!fetch_) return;
    if (auto view = fetch_->Poll()) {
        view_ = std::move(view);
        // The board is fetched once per opening or switch; with fetch_ gone, later frames return
        // at once.
        fetch_.reset();
        Show();
    }
}

void GlobalLeaderboardScreen::Show() {
    period_->SetText(PeriodName(thisWeek_));
    switch_->caption = PeriodName(!thisWeek_);  // the period it switches to
    // Goes through every row, not just the filled ones, so nothing of a longer earlier board stays
    // behind.
    for (size_t i = 0; i < kLineCount; ++i) {
        const GlobalBoardLine* line = view_ && i < view_->lines.size() ? &view_->lines[i] : nullptr;
        bool gap = line && line->rank == 0;
        // Rank 12 shows as "12."; a gap shows "..." here and leaves its name and score blank.
        ranks_[i]->SetText(!line ? "" : gap ? "..." : std::to_string(line->rank) + ".");
        names_[i]->SetText(!line || gap ? "" : line->you ? "YOU" : line->name);
        scores_[i]->SetText(!line || gap ? "" : std::to_string(line->score));
    }
    // A board that was reached but has no rows says so ahead of the report's state, while a failed
    // one shows only its reason.
    if (!view_)
        status_->SetText("LOADING");
    else if (view_->reached && view_->lines.empty())
        status_->SetText("NO SCORES YET   " + view_->status);
    else
        status_->SetText(view_->status);
}

void GlobalLeaderboardScreen::SwitchPeriod() {
    if (closed_) return;
    thisWeek_ = !thisWeek_;
    Fetch();
}

void GlobalLeaderboardScreen::Close() {
    if (closed_) return;
    // Set before the removal, so a further press on either control does nothing.
    closed_ = true;
    engine().Remove(object());
}

void GlobalLeaderboardScreen::Declare(engine::Declaration<GlobalLeaderboardScreen>& d) {
    // These names must match the strings given to OperationOf in Open, which tie the buttons to
    // the methods.
    d.Operation("Close", &GlobalLeaderboardScreen::Close);
    d.Operation("SwitchPeriod", &GlobalLeaderboardScreen::SwitchPeriod);
}

}  // namespace targets
