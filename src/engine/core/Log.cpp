/*
 * Sends each line to one place: the newest live capture if there is one, otherwise stderr. One
 * mutex guards the capture pointer and the quiet flag, which all threads share. Captures chain
 * through previous_, so nested ones must end in reverse order of creation.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {
std::mutex logMutex;
Log::Capture* activeCapture = nullptr;
bool quiet = false;
}  // namespace

void Log::Write(std::string_view line) {
    std::lock_guard lock(logMutex);
    if (activeCapture) {
        activeCapture->lines_.emplace_back(line);
        return;
    }
    if (!quiet) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

void Log::Debug(std::string_view line) {
    // Read once, on the first call, so later changes to the environment have no effect. Unset,
    // empty and "0" all keep these lines off stderr.
    static const bool shown = [] {
        const char* v = std::getenv("SLOWMO_DEBUG_LOG");
        return v && *v && std::string_view(v) != "0";
    }();
    std::lock_guard lock(logMutex);
    if (activeCapture) {
        activeCapture->lines_.emplace_back(line);
        return;
    }
    if (shown && !quiet) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

void Log::SetQuiet(bool q) {
    std::lock_guard lock(logMutex);
    quiet = q;
}

Log::Capture::Capture() {
    std::lock_guard lock(logMutex);
    previous_ = activeCapture;
    activeCapture = this;
}

Log::Capture::~Capture() {
    std::lock_guard lock(logMutex);
    activeCapture = previous_;
}

bool Log::Capture::Contains(std::string_view line) const {
    return Count(line) > 0;
}

// Matches whole lines, not parts of them.
size_t Log::Capture::Count(std::string_view line) const {
    return size_t(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace engine
