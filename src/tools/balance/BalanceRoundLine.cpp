/*
 * Finds the summary line in a run's output and reads its figures and the way the round ended. Find
 * picks out the line and hands it to Parse, which accepts it only when the whole fixed wording
 * matches and the ending is a known one.
 */
#include "tools/balance/BalanceRoundLine.h"

#include <cstdio>
#include <string>

namespace tools {

namespace {
constexpr std::string_view kPrefix = "Round: ";
}  // namespace

std::optional<BalanceRoundLine> BalanceRoundLine::Find(std::string_view output) {
    for (size_t at = 0; at < output.size();) {
        size_t end = output.find('\n', at);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(at, end - at);
        // The first line with the prefix decides: if Parse rejects it, later lines are not tried.
        if (line.substr(0, kPrefix.size()) == kPrefix) return Parse(line);
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<BalanceRoundLine> BalanceRoundLine::Parse(std::string_view line) {
    // sscanf needs the end of the text marked.
    std::string text(line);
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    BalanceRoundLine r;
    int coins = 0;
    unsigned long long frames = 0;
    char state[16] = {};
    int rest = -1;
    int got = std::sscanf(text.c_str(),
                          "Round: arena %d, score %d, kills A %d B %d C %d D %d, coins %d (%d), "
                          "time alive %lf s of %lf s, %llu frames, player %15[a-z], downs %d, last down %n",
                          &r.arena, &r.score, &r.kills[0], &r.kills[1], &r.kills[2], &r.kills[3], &coins,
                          &r.coinsGained, &r.timeAlive, &r.gameTime, &frames, state, &r.downs, &rest);
    // %n is not counted among the 13 values, so rest still at -1 shows that the text broke off
    // after the downs, before "last down".
    if (got != 13 || rest < 0) return std::nullopt;
    r.frames = frames;
    // What follows "last down" matters only for a dead player, where an unknown cause rejects the
    // line. Trailing blanks were cut above so that these comparisons can be exact.
    std::string_view player = state, lastDown = std::string_view(text).substr(size_t(rest));
    if (player == "dead") {
        if (lastDown == "hit")
            r.ending = Ending::Hit;
        else if (lastDown == "fell out")
            r.ending = Ending::FellOut;
        else if (lastDown == "blast")
            r.ending = Ending::Blast;
        else
            return std::nullopt;
    } else if (player == "alive" || player == "down") {
        // The run stops a round that outlasts its time.
        r.ending = Ending::TimeUp;
    } else {
        return std::nullopt;
    }
    return r;
}

}  // namespace tools
