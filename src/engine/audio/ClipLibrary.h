#pragma once
// The game's sound clips by name, synthesized from the parameter files of a
// folder: all at once, or listed first and each made on its first look-up
// or when the caller has time (after a frame is on the screen), so that a
// start does not wait on sound. Either way a clip holds the same samples. A
// clip that is missing or whose file is bad costs one log line and plays as
// silence.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Clip.h"

namespace engine {

class ClipLibrary {
public:
    // Every <name>.json in `folder`, synthesized now.
    static std::shared_ptr<ClipLibrary> LoadFolder(const std::string& folder, int sampleRate);
    // Every <name>.json in `folder`, none synthesized yet.
    static std::shared_ptr<ClipLibrary> ListFolder(const std::string& folder, int sampleRate);

    void Add(std::string name, Clip clip);
    // Null for an unknown clip; the first look-up of each such name is logged.
    // A listed clip is synthesized here if it is not yet.
    std::shared_ptr<const Clip> Find(const std::string& name) const;
    std::vector<std::string> Names() const;
    // Synthesizes the first listed clip still waiting; false when none waits.
    bool SynthesizeNext() const;

private:
    void Synthesize(const std::string& name, const std::string& path) const;

    int sampleRate_ = 44100;
    mutable std::map<std::string, std::string> waiting_;  // name -> file, not synthesized yet
    mutable std::map<std::string, std::shared_ptr<const Clip>> clips_;
    mutable std::set<std::string> failed_;    // bad files, already logged
    mutable std::set<std::string> reported_;  // unknown names, already logged
};

}  // namespace engine
