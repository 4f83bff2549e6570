#include "world/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace world {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a directory";
    return "something";
}

std::string TooLarge(size_t maxBytes) {
    return "it is larger than " + std::to_string(maxBytes) + " bytes";
}

// Reads to the end, which may come before or after the size fstat gave (the
// file may change meanwhile), but never more than one byte past the cap.
bool ReadToEnd(int fd, size_t expected, size_t maxBytes, std::string& text) {
    text.assign(std::min(expected, maxBytes + 1), '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (filled > maxBytes) break;
            text.resize(std::min(maxBytes + 1, std::max<size_t>(filled * 2, 4096)));
        }
        ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        filled += size_t(n);
    }
    text.resize(filled);
    return true;
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, size_t maxBytes, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO that no one writes would wait forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    std::string text;
    bool read = false;
    if (::fstat(fd, &info) != 0)
        error = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        error = "it is " + KindOf(info.st_mode) + ", not a regular file";
    else if (size_t(info.st_size) > maxBytes)
        error = TooLarge(maxBytes);
    else if (!ReadToEnd(fd, size_t(info.st_size), maxBytes, text))
        error = std::strerror(errno);
    else if (text.size() > maxBytes)
        error = TooLarge(maxBytes);
    else
        read = true;
    ::close(fd);
    if (!read) return std::nullopt;
    return text;
}

}  // namespace world
