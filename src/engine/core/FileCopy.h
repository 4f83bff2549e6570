#pragma once
// A regular file's bytes and permissions copied to a new name. The standard
// library's copy falls back to streams where the system has no copy call of
// its own (the browser), which would bring all of their code into the
// browser's download for a few store and recording copies.
#include <cstddef>
#include <string>
#include <system_error>

namespace engine {

// Copies `from` to `to`, which must not exist unless `overwrite`; false with
// `ec` set when it cannot (`from` missing or not a regular file, `to` there,
// a read or write failing). A failed copy leaves no partial `to` behind.
bool CopyFileBytes(const std::string& from, const std::string& to, std::error_code& ec, bool overwrite = false);

// Writes all `size` bytes to the open descriptor `fd`, going on after an
// interrupted or short write; false (errno set) when the system refuses.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace engine
