#include "world/OwnerOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/storage/AsideName.h"

namespace world {

namespace fs = std::filesystem;

namespace {

// Reads errno, so call it straight after the failed call, before another one can change it.
std::string Failed(const char* what, const fs::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
    // One write may take only part of the data, so the rest is offered again; a call interrupted
    // by a signal is simply repeated.
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

// Without this a power loss after the rename may bring back the old name.
void FlushFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool NarrowToOwner(const fs::path& path, std::string& error) {
    // Through the open file, never by name: a link put in the file's place
    // must not get some other file's mode changed.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ELOOP ? path.string() + " is a symbolic link; its target's mode is left as it is"
                               : Failed("cannot inspect", path);
        return false;
    }
    struct stat info {};
    bool narrowed = ::fstat(fd, &info) == 0;
    if (!narrowed) {
        error = Failed("cannot inspect", path);
    } else if (!S_ISREG(info.st_mode)) {
        error = path.string() + " is not a regular file; its mode is left as it is";
        narrowed = false;
    } else if (info.st_nlink > 1 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        // The mode belongs to the file, not the name: changing it would
        // change every other name of the file too.
        error = path.string() + " has other names (hard links); their mode is left as it is";
        narrowed = false;
    }
    if (narrowed && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0 &&
        ::fchmod(fd, info.st_mode & (S_IRUSR | S_IWUSR)) != 0) {
        error = Failed("cannot make owner-only", path);
        narrowed = false;
    }
    ::close(fd);
    return narrowed;
}

bool WriteOwnerOnlyFile(const fs::path& path, std::string_view contents, std::string& error) {
    // Beside the target, since a rename cannot cross file systems. mkstemp writes the chosen name
    // over the X characters, hence the mutable, null-terminated copy.
    std::string pattern = path.string() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the file with mode 0600 whatever the umask.
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = Failed("cannot create a temporary file beside", path);
        return false;
    }
    fs::path temporary(name.data());
    // Flushed before the rename; otherwise a crash could leave the new name on data that never
    // reached the disk.
    bool written = WriteAll(fd, contents) && ::fsync(fd) == 0;
    if (!written) error = Failed("cannot write", temporary);
    // Closing can report a late write error too. It is closed in either case, but an earlier error
    // text is kept.
    if (::close(fd) != 0 && written) {
        error = Failed("cannot write", temporary);
        written = false;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = Failed("cannot replace", path);
        written = false;
    }
    // The temporary file is removed on every failure after its creation, so none piles up beside
    // the target.
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    FlushFolder(path.parent_path());
    return true;
}

fs::path MoveAside(const fs::path& path, std::string_view suffix, std::string& error) {
    std::string target = engine::storage::AsideName(path.string(), suffix);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        error = Failed("cannot move aside", path);
        return {};
    }
    FlushFolder(path.parent_path());
    return target;
}

}  // namespace world
