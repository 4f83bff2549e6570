#pragma once
// One real headless autopilot round of the game: its recording and the
// score its round reached, made once per test program.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace servertest {

struct RealRound {
    std::string recording;
    int64_t score = -1;
};

// The same run in other bytes: `n` blank lines at its end, which every reader
// of a recording skips. A report is known by its recording's bytes, so each
// copy is a report of its own, replayed and verified as the round is.
inline std::string CopyOfRun(const std::string& recording, int n) {
    return recording + std::string(size_t(n), '\n');
}

inline const RealRound& TheRealRound() {
    static const RealRound round = [] {
        RealRound r;
        testsupport::TempFolder dir("slowmo-server-round");
        auto run = testsupport::RunCommand("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + dir.path() +
                                           "' '" SLOWMO_BINARY "' --headless --seed 5 --data-dir '" + dir.path() +
                                           "/data'");
        auto at = run.output.find("Round: arena ");
        long long score = -1;
        int arena = 0;
        if (at != std::string::npos)
            std::sscanf(run.output.c_str() + at, "Round: arena %d, score %lld,", &arena, &score);
        r.score = score;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/data/replays")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            r.recording = text.str();
        }
        return r;
    }();
    return round;
}

}  // namespace servertest
