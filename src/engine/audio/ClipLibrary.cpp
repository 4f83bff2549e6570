/*
 * Builds the clips from a folder's parameter files and hands them out by name. LoadFolder() runs
 * each file through one ClipSynth and either adds the clip or notes the name in failed_. Find()
 * later uses that set, together with reported_, to log a missing name once and a bad file not
 * again.
 */
#include "engine/audio/ClipLibrary.h"

#include <algorithm>
#include <filesystem>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<ClipLibrary> ClipLibrary::LoadFolder(const std::string& folder, int sampleRate) {
    namespace fs = std::filesystem;
    auto library = std::make_shared<ClipLibrary>();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Log::Write("Sound folder " + folder + " not found: playing without sound.");
        return library;
    }
    std::vector<fs::path> files;
    // The error code keeps a folder that cannot be opened from throwing: the loop then sees no
    // entries.
    for (auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the order of loading and of log lines
    // repeatable.
    std::sort(files.begin(), files.end());

    ClipSynth synth(sampleRate);
    for (auto& path : files) {
        std::string name = path.stem().string();
        ClipSynth::Result r = synth.FromFile(path.string());
        if (r.ok()) {
            library->Add(name, std::move(r.clip));
        } else {
            Log::Write("Sound " + path.string() + ": " + r.error + "; it stays silent.");
            library->failed_.insert(name);
        }
    }
    return library;
}

void ClipLibrary::Add(std::string name, Clip clip) {
    // A clip of the same name is replaced, while holders of the old pointer keep the old sound.
    clips_[std::move(name)] = std::make_shared<const Clip>(std::move(clip));
}

std::shared_ptr<const Clip> ClipLibrary::Find(const std::string& name) const {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    if (!failed_.count(name) && reported_.insert(name).second)
        Log::Write("Sound clip '" + name + "' does not exist; it stays silent.");
    return nullptr;
}

std::vector<std::string> ClipLibrary::Names() const {
    std::vector<std::string> out;
    for (auto& [name, _] : clips_) out.push_back(name);
    return out;
}

}  // namespace engine
