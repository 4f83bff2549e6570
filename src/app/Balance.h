#pragma once
// `--balance N`: N autopilot rounds of every loadout in every arena, each its
// own process of this program, then a report of how the loadouts fare.
#include <cstdint>
#include <string>

#include "app/CommandLine.h"

namespace app {

// Why the balance options do not go with the others given, or empty.
std::string BalanceConflicts(const Options& options);

// Plays the rounds and writes the report; 0 unless no report could be made.
// A round that crashes or hangs is reported, never fatal.
int RunBalance(const Options& options, uint64_t baseSeed);
// `--balance-merge DIR`: the report of a planned run from what its rounds printed.
int MergeBalance(const Options& options);

}  // namespace app
