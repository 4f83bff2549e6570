#include "engine/core/FileText.h"

#include <cstdio>
#include <memory>

namespace engine {

std::optional<std::string> ReadFileText(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    std::string text;
    char chunk[16384];
    // A size asked for first could be stale or wrong (a folder, a pipe):
    // read until the end instead.
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) text.append(chunk, got);
    return text;
}

}  // namespace engine
