#pragma once
// The program's options.
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    std::optional<int> frames;     // stop after this many frames
    std::optional<uint64_t> seed;  // else from the clock
    std::string dataDir;           // empty: the per-user data folder
    std::optional<int> scene;      // an arena to start in, after the menu's start-up
    std::string screenshot;        // PNG written after the last frame
    int windowWidth = 0;           // the window's (or headless picture's) size; 0: the default
    int windowHeight = 0;
    std::string replay;       // a recording or script to play as the only input
    std::string dumpState;    // JSON of the state the run ended in
    std::string profile;      // JSON of where the frames' time went, by phase
    bool autopilot = false;   // the game plays itself
    std::string pilot;        // which pilot plays for the autopilot; empty: the default
    std::string secondPilot;  // a balance run's second pilot, to check its verdicts against
    bool help = false;
    bool version = false;
    bool simulationId = false;         // print what a recording must match, as JSON
    std::string tuning;                // a designer's changes to the tuning table
    std::string versusTuning;          // a balance run's second table, to compare with the first
    std::string loadout;               // power-ups to choose before the run
    std::optional<int> balance;        // rounds of each loadout in each arena
    std::string balanceOut;            // folder of the balance report
    std::optional<int> roundSeconds;   // game time of a headless autopilot round
    std::optional<double> adFillRate;  // a headless run's adverts: the simulated network, filling this share
    std::string balancePlan;           // folder to write the balance run's commands into
    std::string balanceMerge;          // folder of a planned run whose rounds have played
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is sound
};

ParseResult ParseCommandLine(int argc, const char* const* argv);
std::string Usage(const std::string& program);

}  // namespace app
