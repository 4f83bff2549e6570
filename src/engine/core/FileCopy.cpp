/*
 * Copies a regular file through POSIX descriptors in chunks of up to 64 KiB. The source is opened
 * and checked before the target is touched. Failures come back through errno, which is turned into
 * an error code before later cleanup can change it.
 */
#include "engine/core/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace engine {

namespace {

std::error_code LastError() {
    return errno ? std::error_code(errno, std::generic_category()) : std::make_error_code(std::errc::io_error);
}

}  // namespace

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        // After a short write, say 40000 of 65536 bytes, the loop goes on with the remaining
        // 25536.
        data += wrote;
        size -= size_t(wrote);
    }
    return true;
}

bool CopyFileBytes(const std::string& from, const std::string& to, std::error_code& ec, bool overwrite) {
    ec.clear();
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        ec = LastError();
        return false;
    }
    struct stat st {};
    if (::fstat(in, &st) != 0)
        ec = LastError();
    else if (!S_ISREG(st.st_mode))
        ec = std::make_error_code(std::errc::not_supported);
    if (ec) {
        ::close(in);
        return false;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL), st.st_mode & 07777);
    if (out < 0) {
        ec = LastError();
        ::close(in);
        return false;
    }
    char chunk[65536];
    bool ok = true;
    // A write that returns 0 may set no errno; LastError then gives io_error, not a code from
    // before the loop.
    errno = 0;
    for (;;) {
        ssize_t got = ::read(in, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || (got > 0 && !WriteAll(out, chunk, size_t(got)))) {
            ok = false;
            break;
        }
        if (got == 0) break;
    }
    if (!ok) ec = LastError();
    // The close runs even after a failure, but the first error is kept.
    if (::close(out) != 0 && ok) {
        ok = false;
        ec = LastError();
    }
    ::close(in);
    if (!ok) ::unlink(to.c_str());
    return ok;
}

}  // namespace engine
