/*
 * Merges two server answers into a short list. Entries reads the rows of each, MakeGlobalBoardView
 * cuts the player's part to size, fills what is left from the top and marks a gap between them,
 * and ReportStatus words the line below.
 */
#include "targets/online/GlobalBoardView.h"

#include <algorithm>
#include <cctype>

namespace targets {

namespace {

// A row of the answer, or nothing when a field is missing or mistyped.
bool ReadEntry(const nlohmann::json& entry, GlobalBoardLine& line) {
    if (!entry.is_object()) return false;
    auto rank = entry.find("rank"), name = entry.find("name"), score = entry.find("score");
    if (rank == entry.end() || !rank->is_number_integer() || name == entry.end() || !name->is_string() ||
        score == entry.end() || !score->is_number_integer())
        return false;
    line.rank = rank->get<int64_t>();
    line.name = name->get<std::string>();
    line.score = score->get<int64_t>();
    auto you = entry.find("you");
    // "you" is optional: a row without it, or with something other than a boolean, counts as
    // another player's.
    line.you = you != entry.end() && you->is_boolean() && you->get<bool>();
    return true;
}

std::vector<GlobalBoardLine> Entries(const GameServerAnswer& answer) {
    std::vector<GlobalBoardLine> lines;
    // A failed answer or one without an "entries" array gives no rows, so the caller can treat
    // both parts alike.
    if (!answer.ok() || !answer.body.is_object() || !answer.body.contains("entries") ||
        !answer.body["entries"].is_array())
        return lines;
    for (const auto& entry : answer.body["entries"]) {
        GlobalBoardLine line;
        // A malformed row is left out alone; the others still show.
        if (ReadEntry(entry, line)) lines.push_back(line);
    }
    return lines;
}

std::string Upper(std::string text) {
    // The cast matters: toupper is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The newest report's state: the pending and verified marks.
std::string ReportStatus(const GameServerAnswer& me) {
    if (!me.body.is_object() || !me.body.contains("reports") || !me.body["reports"].is_array() ||
        me.body["reports"].empty())
        return "NO REPORT SENT YET";
    // Relies on the server listing the newest report first.
    const auto& newest = me.body["reports"][0];
    if (!newest.is_object() || !newest.contains("status") || !newest["status"].is_string()) return {};
    std::string status = newest["status"].get<std::string>();
    std::string mark = status == "verified"                           ? "VERIFIED"
                       : status == "refused"                          ? "REFUSED"
                       : status == "pending" || status == "verifying" ? "PENDING"
                                                                      : Upper(status);
    std::string score = newest.contains("score") && newest["score"].is_number_integer()
                            ? std::to_string(newest["score"].get<int64_t>()) + " "
                            : std::string();
    // Reads "YOUR LAST SCORE 1200 PENDING", or "YOUR LAST SCORE PENDING" when the report has no
    // usable score.
    return "YOUR LAST SCORE " + score + mark;
}

}  // namespace

GlobalBoardView MakeGlobalBoardView(const GameServerAnswer& top, const GameServerAnswer& me, size_t maxLines) {
    GlobalBoardView view;
    if (!top.ok()) {
        view.status = top.status == 0 ? "THE SERVER CANNOT BE REACHED"
                                      : "THE SERVER ANSWERED " + std::to_string(top.status);
        return view;
    }
    view.reached = true;
    std::vector<GlobalBoardLine> best = Entries(top), around = Entries(me);
    // Below the top, half the lines go to the player's part, the rest to
    // the top of the board.
    size_t part = !around.empty() && around.front().rank <= 1 ? maxLines : maxLines / 2 + 1;
    // Say maxLines is 8 and the player, rank 50, is sixth of the rows 45 to 55. Then part is 5, at
    // is 5 and first is min(5 - 2, 11 - 5) = 3, which keeps ranks 48 to 52. The second bound keeps
    // the window inside the rows when the player is near their end.
    if (around.size() > part) {
        auto you = std::find_if(around.begin(), around.end(), [](const GlobalBoardLine& l) { return l.you; });
        size_t at = you == around.end() ? 0 : size_t(you - around.begin());
        // Near the top the part starts there; else the player is in its middle.
        size_t first = around.front().rank <= 1 && at < part
                           ? 0
                           : std::min(at > part / 2 ? at - part / 2 : 0, around.size() - part);
        around = std::vector<GlobalBoardLine>(around.begin() + long(first), around.begin() + long(first + part));
    }
    // Rows the player's part already holds are not listed twice.
    std::erase_if(best, [&](const GlobalBoardLine& l) { return !around.empty() && l.rank >= around.front().rank; });
    // The player's part is at most maxLines long by now, provided maxLines is at least 1, so this
    // unsigned subtraction does not wrap.
    size_t room = maxLines - around.size();
    if (best.size() > room) best.resize(room);
    auto missing = [&] {
        // Compares the ranks on either side of the seam: 3 followed by 4 needs no gap, 3 followed
        // by 48 does. With no top rows left, a part that starts below rank 1 counts as a gap too.
        return !around.empty() && (best.empty() ? around.front().rank > 1 : around.front().rank > best.back().rank + 1);
    };
    // A gap between the two parts takes a line of its own.
    if (missing() && best.size() == room && !best.empty()) best.pop_back();
    // Asked again because the line above may have dropped a row. In the example room is 3: ranks 1
    // to 3 fill it, 3 gives way, and the list is 1, 2, gap, 48 to 52, eight lines in all.
    bool gap = missing() && best.size() < room;
    view.lines = best;
    if (gap) view.lines.push_back({});
    view.lines.insert(view.lines.end(), around.begin(), around.end());
    // A bare 401 turned into an answer by GameServerAnswer::From reads "YOUR RANK IS NOT KNOWN:
    // THE GAME SERVER ANSWERED 401".
    view.status = me.ok() ? ReportStatus(me) : "YOUR RANK IS NOT KNOWN: " + Upper(me.error);
    return view;
}

}  // namespace targets
