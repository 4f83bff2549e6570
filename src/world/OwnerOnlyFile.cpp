#include "world/OwnerOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/storage/AsideName.h"

namespace core {

namespace fs = std::filesystem;

namespace {

std::string Failed(const char* what, const fs::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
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

std::optional<std::string> ReadWholeFile(const fs::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Failed("cannot open", path);
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) {
        error = Failed("cannot read", path);
        return std::nullopt;
    }
    return contents.str();
}

bool NarrowToOwner(const fs::path& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = Failed("cannot inspect", path);
        return false;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0) return true;
    if (::chmod(path.c_str(), info.st_mode & (S_IRUSR | S_IWUSR)) == 0) return true;
    error = Failed("cannot make owner-only", path);
    return false;
}

bool WriteOwnerOnlyFile(const fs::path& path, std::string_view contents, std::string& error) {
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
    bool written = WriteAll(fd, contents) && ::fsync(fd) == 0;
    if (!written) error = Failed("cannot write", temporary);
    if (::close(fd) != 0 && written) {
        error = Failed("cannot write", temporary);
        written = false;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = Failed("cannot replace", path);
        written = false;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    FlushFolder(path.parent_path());
    return true;
}

fs::path MoveAside(const fs::path& path, std::string_view suffix, std::string& error) {
    std::string target = storage::AsideName(path.string(), suffix);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        error = Failed("cannot move aside", path);
        return {};
    }
    FlushFolder(path.parent_path());
    return target;
}

}  // namespace core
