/*
 * Lays out a fixed table of labels from rows that the caller has already sorted. Open trims the
 * list, places the header and steps downward one row at a time, then adds the close button. The
 * labels are made once, so scores that change later do not show on an open screen.
 */
#include "sdk/simulated/LeaderboardScreen.h"

#include "sdk/simulated/OverlayParts.h"

namespace sdk {

namespace {

constexpr float kHeaderY = 190;
constexpr float kRowHeight = 42;
// Column centres and widths: rank and name, score, date.
constexpr float kNameX = -200, kNameWidth = 500;
// With the centres and widths given, the columns span -450 to 50, 50 to 250 and 270 to 490, so
// none overlaps its neighbour.
constexpr float kScoreX = 150, kScoreWidth = 200;
constexpr float kDateX = 380, kDateWidth = 220;

// The three labels take their object names from `name`: "Row1" gives "Row1Name", "Row1Score" and
// "Row1Date".
void AddRow(engine::SceneObject& root, const std::string& name, float y, const std::string& player,
            const std::string& score, const std::string& date, float fontSize) {
    using overlay::AddLabel;
    int order = LeaderboardScreen::kOrder + 1;
    AddLabel(root, name + "Name", {player, {kNameX, y}, {kNameWidth, kRowHeight}, fontSize, "left"}, order);
    AddLabel(root, name + "Score", {score, {kScoreX, y}, {kScoreWidth, kRowHeight}, fontSize, "right"}, order);
    AddLabel(root, name + "Date", {date, {kDateX, y}, {kDateWidth, kRowHeight}, fontSize, "center"}, order);
}

}  // namespace

LeaderboardScreen& LeaderboardScreen::Open(engine::Engine& engine, std::vector<Row> rows) {
    // Trimmed before it is stored, so rows() returns just what is listed.
    if (rows.size() > kRowCount) rows.resize(kRowCount);
    engine::SceneObject& root = overlay::MakeRoot(engine, "LeaderboardScreen", kOrder);
    auto& screen = root.Add<LeaderboardScreen>();
    screen.rows_ = std::move(rows);

    overlay::AddLabel(root, "Title", {.text = "LEADERBOARD", .position = {0, 270}, .size = {900, 80}, .fontSize = 56},
                      kOrder + 1);
    AddRow(root, "Header", kHeaderY, "PLAYER", "SCORE", "DATE", 26);
    // The first row is at 190 - 54.6 = 135.4 and a tenth at 135.4 - 9 * 42 = -242.6.
    float y = kHeaderY - kRowHeight * 1.3f;
    for (size_t i = 0; i < screen.rows_.size(); ++i, y -= kRowHeight) {
        const Row& row = screen.rows_[i];
        AddRow(root, "Row" + std::to_string(i + 1), y, std::to_string(i + 1) + ". " + row.name,
               std::to_string(row.score), row.date.empty() ? "-" : row.date, 28);
    }
    // With no rows the loop has not moved y, so the message stands where the first row would be.
    if (screen.rows_.empty())
        overlay::AddLabel(root, "Empty", {.text = "NO SCORES YET", .position = {0, y}, .fontSize = 30}, kOrder + 1);
    overlay::AddButton(root, "Close", {.caption = "CLOSE", .anchor = {0, -1}, .position = {0, 62}, .size = {220, 88}},
                       kOrder + 2, screen, overlay::OperationOf<LeaderboardScreen>("Close"));
    return screen;
}

void LeaderboardScreen::Close() {
    // A second call does nothing, so the root is removed only once.
    if (closed_) return;
    closed_ = true;
    engine().Remove(object());
}

void LeaderboardScreen::Declare(engine::Declaration<LeaderboardScreen>& d) {
    d.Operation("Close", &LeaderboardScreen::Close);
}

}  // namespace sdk
