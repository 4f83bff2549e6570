#pragma once
// Reading the tuning table (docs/tuning-format.md): the default table, a
// designer's overlay that changes only the keys it gives, and the checks of
// every value against what it means. Each problem names its file, line and
// key path; a table with problems is refused whole.
#include <filesystem>
#include <optional>
#include <string>

#include "world/LoadProblems.h"
#include "world/Tuning.h"

namespace world {

inline constexpr int kTuningFormat = 1;

// assets/tuning.json of the assets folder.
std::filesystem::path DefaultTuningFile();

// The table at `table`, with the overlay at `overlay` on top unless empty.
std::optional<Tuning> LoadTuning(const std::filesystem::path& table, const std::filesystem::path& overlay,
                                 LoadProblems& problems);

// The same from texts; `overlayName` empty: no overlay.
std::optional<Tuning> TuningFromTexts(const std::string& table, const std::string& tableName,
                                      const std::string& overlay, const std::string& overlayName,
                                      LoadProblems& problems);

// FNV-1a (64 bits) of the canonical form: every value the game reads, keys
// sorted, numbers as the game holds them; 16 lowercase hex digits. The same
// on every platform, and the same for two files that mean the same.
std::string TuningHash(const Tuning& tuning);

}  // namespace world
