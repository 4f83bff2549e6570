#pragma once
// The problems found while reading and checking scene and template files,
// each one line naming the file and, where there is one, the object path. A
// problem reported twice (a broken template used by two fields) is kept once.
#include <string>
#include <vector>

namespace world {

class LoadProblems {
public:
    void Add(std::string line);
    // "where: message", `where` being "file" or "file: Object/Path".
    void At(const std::string& where, const std::string& message) { Add(where + ": " + message); }
    void Append(const LoadProblems& other);

    bool empty() const { return lines_.empty(); }
    size_t size() const { return lines_.size(); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace world
