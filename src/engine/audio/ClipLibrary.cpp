/*
 * Keeps sounds by name and moves each one from waiting to done. A folder scan fills waiting_ with
 * file paths, and Synthesize takes a name out of it and leaves the name in clips_ or in failed_.
 * Find does this for the one name asked for, while LoadFolder and Names run SynthesizeNext until
 * nothing waits. These steps are const because the maps are mutable caches.
 */
#include "engine/audio/ClipLibrary.h"

#include <filesystem>

#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"

namespace engine {

std::shared_ptr<ClipLibrary> ClipLibrary::LoadFolder(const std::string& folder, int sampleRate) {
    auto library = ListFolder(folder, sampleRate);
    while (library->SynthesizeNext()) {}
    return library;
}

std::shared_ptr<ClipLibrary> ClipLibrary::ListFolder(const std::string& folder, int sampleRate) {
    namespace fs = std::filesystem;
    auto library = std::make_shared<ClipLibrary>();
    library->sampleRate_ = sampleRate;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        Log::Write("Sound folder " + folder + " not found: playing without sound.");
        return library;
    }
    for (auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json")
            library->waiting_[entry.path().stem().string()] = entry.path().string();
    return library;
}

bool ClipLibrary::SynthesizeNext() const {
    if (waiting_.empty()) return false;
    auto first = waiting_.begin();
    Synthesize(first->first, first->second);
    return true;
}

void ClipLibrary::Synthesize(const std::string& name, const std::string& path) const {
    // Copies, because callers pass references into the waiting_ entry itself, and the erase below
    // destroys that entry.
    std::string key = name, file = path;
    waiting_.erase(key);
    ClipSynth::Result r = ClipSynth(sampleRate_).FromFile(file);
    if (r.ok()) {
        clips_[key] = std::make_shared<const Clip>(std::move(r.clip));
    } else {
        Log::Write("Sound " + file + ": " + r.error + "; it stays silent.");
        failed_.insert(key);
    }
}

void ClipLibrary::Add(std::string name, Clip clip) {
    clips_[std::move(name)] = std::make_shared<const Clip>(std::move(clip));
}

std::shared_ptr<const Clip> ClipLibrary::Find(const std::string& name) const {
    if (auto w = waiting_.find(name); w != waiting_.end()) Synthesize(w->first, w->second);
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    // A bad file was already logged by Synthesize, and insert reports true just once per name, so
    // repeated look-ups add no more lines.
    if (!failed_.count(name) && reported_.insert(name).second)
        Log::Write("Sound clip '" + name + "' does not exist; it stays silent.");
    return nullptr;
}

std::vector<std::string> ClipLibrary::Names() const {
    // Names come from clips_, so the waiting files must be done first; those that fail are left
    // out.
    while (SynthesizeNext()) {}
    std::vector<std::string> out;
    for (auto& [name, _] : clips_) out.push_back(name);
    return out;
}

}  // namespace engine
