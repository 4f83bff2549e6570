#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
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

bool Log::Capture::Contains(std::string_view line) const { return Count(line) > 0; }

size_t Log::Capture::Count(std::string_view line) const {
    return size_t(std::count(lines_.begin(), lines_.end(), line));
}

}  // namespace engine
