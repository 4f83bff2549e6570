#pragma once
// The game's sound clips by name, synthesized once at start from the
// parameter files of a folder. A clip that is missing or whose file is bad
// costs one log line and plays as silence.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Clip.h"

namespace engine {

class ClipLibrary {
public:
    // Every <name>.json in `folder`.
    static std::shared_ptr<ClipLibrary> LoadFolder(const std::string& folder, int sampleRate);

    void Add(std::string name, Clip clip);
    // Null for an unknown clip; the first look-up of each such name is logged.
    std::shared_ptr<const Clip> Find(const std::string& name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::shared_ptr<const Clip>> clips_;
    std::set<std::string> failed_;            // bad files, already logged
    mutable std::set<std::string> reported_;  // unknown names, already logged
};

}  // namespace engine
