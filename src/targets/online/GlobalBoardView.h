#pragma once
// What the global leaderboard screen lists, made from the server's two
// answers (the top of the board, the player's rank with the players around
// them): the top rows, then the player ("YOU") and their neighbours, and a
// line about the player's newest report or why the board is missing.
#include <cstdint>
#include <string>
#include <vector>

#include "targets/online/GameServerAnswer.h"

namespace targets {

struct GlobalBoardLine {
    int64_t rank = 0;  // 0: a gap between the top and the player's part
    std::string name;
    int64_t score = 0;
    bool you = false;
    bool operator==(const GlobalBoardLine&) const = default;
};

struct GlobalBoardView {
    std::vector<GlobalBoardLine> lines;
    // The state of the player's newest report, or why there is no board.
    std::string status;
    bool reached = false;
};

// At most `maxLines` lines: the top fills what the player's part leaves.
GlobalBoardView MakeGlobalBoardView(const GameServerAnswer& top, const GameServerAnswer& me, size_t maxLines);

}  // namespace targets
