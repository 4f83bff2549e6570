/*
 * Keeps problem lines in the order first reported, comparing each new line with those already
 * held.
 */
#include "world/LoadProblems.h"

#include <algorithm>

namespace world {

void LoadProblems::Add(std::string line) {
    if (std::find(lines_.begin(), lines_.end(), line) == lines_.end()) lines_.push_back(std::move(line));
}

void LoadProblems::Append(const LoadProblems& other) {
    for (auto& line : other.lines_) Add(line);
}

}  // namespace world
