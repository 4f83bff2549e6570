#pragma once
// Small files that only their owner may read or write (they may hold a
// password), replaced whole so that a crash never leaves one half-written.
// Errors are short texts naming the path and the system's reason, never the
// contents.
#include <filesystem>
#include <string>
#include <string_view>

namespace world {

// Leaves an existing file that its group or others may use readable and
// writable by its owner only. A file with other names (hard links) or one
// that is no regular file is left alone, with `error` saying so.
bool NarrowToOwner(const std::filesystem::path& path, std::string& error);

// Replaces `path` with `contents`: a temporary file in the same folder,
// created owner-only, written and flushed to disk, then renamed over `path`,
// and the folder flushed so that the rename itself survives a power loss.
bool WriteOwnerOnlyFile(const std::filesystem::path& path, std::string_view contents, std::string& error);

// Renames the file to "<path>.<suffix>-<time>" (with "-2", "-3"... when that
// name is taken). The new path, or an empty one with `error` set.
std::filesystem::path MoveAside(const std::filesystem::path& path, std::string_view suffix, std::string& error);

}  // namespace world
