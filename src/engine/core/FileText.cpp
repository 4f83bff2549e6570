#include "engine/core/FileText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

std::string WriteFileText(const std::string& path, std::string_view text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string("cannot be written: ") + std::strerror(errno);
    bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // A full disk may show only when the buffer goes out.
    whole = std::fclose(file) == 0 && whole;
    return whole ? std::string() : "could not be written whole";
}

}  // namespace engine
