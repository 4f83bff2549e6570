/*
 * Helpers for the balance tests: some run a command and look through the text it leaves, while
 * PlayedRounds makes up finished rounds so that reports can be tested without playing.
 */
#include "balance/BalanceTestTools.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace balance_test {

// The exports and the command share one shell, so the settings reach the program. `home` stands in
// single quotes and must not contain one.
Result Shell(const std::string& command, const std::string& home) {
    std::string full =
        "unset DISPLAY WAYLAND_DISPLAY; export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
        "XDG_DATA_HOME='" +
        home + "/xdg'; " + command;
    return testsupport::RunCommand(full);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// With a shift of 2000, the round of index 3 scores 3030 and stays alive 70.3 s.
std::vector<tools::BalanceRound> PlayedRounds(const tools::BalancePlan& plan,
                                              const std::map<std::string, int>& shifts) {
    std::vector<tools::BalanceRound> rounds = plan.Rounds();
    for (auto& r : rounds) {
        auto found = shifts.find(std::string(r.loadout->name));
        int shift = found == shifts.end() ? 0 : found->second;
        r.outcome = tools::BalanceRound::Outcome::Played;
        r.line.arena = r.arena;
        r.line.score = 1000 + shift + r.index * 10;
        r.line.timeAlive = 50 + shift / 100.0 + r.index * 0.1;
        r.line.ending = tools::BalanceRoundLine::Ending::Hit;
    }
    return rounds;
}

// The bars around the name keep regen from finding the doubleJump+regen row.
std::string RowOf(const std::string& page, const std::string& loadout) {
    size_t at = page.find("| " + loadout + " |");
    return at == std::string::npos ? "" : page.substr(at, page.find('\n', at) - at);
}

}  // namespace balance_test
