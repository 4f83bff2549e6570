#pragma once
// The leaderboard screen of the game services kept on the device: the best
// scores of one leaderboard (rank and name, score, the day it was reached),
// drawn over the menu until its close control is used.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace sdk {

class LeaderboardScreen : public engine::Behaviour {
public:
    struct Row {
        std::string name;
        int64_t score = 0;
        std::string date;  // "YYYY-MM-DD", empty when not known
        bool operator==(const Row&) const = default;
    };
    static constexpr size_t kRowCount = 10;
    // Above the menu's controls, below an advert.
    static constexpr int kOrder = 900;

    // Creates the screen's objects in the running scene; `rows` best first,
    // at most kRowCount of them are listed.
    static LeaderboardScreen& Open(engine::Engine& engine, std::vector<Row> rows);

    // The close control's operation.
    void Close();
    bool closed() const { return closed_; }
    const std::vector<Row>& rows() const { return rows_; }

    static void Declare(engine::Declaration<LeaderboardScreen>& d);

private:
    std::vector<Row> rows_;
    bool closed_ = false;
};

}  // namespace sdk
