/*
 * Finds the known name nearest to a misspelt one by counting edits, and words it as a hint to
 * append to an error message.
 */
#include "world/Suggestion.h"

#include <algorithm>
#include <cctype>

namespace world {

namespace {

char Lower(char c) {
    return char(std::tolower(static_cast<unsigned char>(c)));
}

// Edits (insert, delete, replace) between two names, ignoring case.
size_t Distance(std::string_view a, std::string_view b) {
    // One row of the edit table, updated in place; diagonal keeps the upper-left cell that the
    // update overwrites.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t replace = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, replace});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string DidYouMean(std::string_view name, const std::vector<std::string>& known) {
    const std::string* best = nullptr;
    // A five-letter name allows 2 edits, a sixteen-letter one 4; on a tie the earlier known name
    // stays.
    size_t bestDistance = std::max<size_t>(2, name.size() / 4) + 1;
    for (auto& k : known) {
        size_t d = Distance(name, k);
        if (d < bestDistance) {
            bestDistance = d;
            best = &k;
        }
    }
    return best ? " (did you mean '" + *best + "'?)" : std::string();
}

}  // namespace world
